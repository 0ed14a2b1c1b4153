// How a profile reaches its server, chosen in the windows: the protocol,
// the SFTP key and the connections on the wizard's server page and the
// profiles dialog's server tab, the pinned fingerprint that a protocol
// change drops; and "Show changes…", which lists a profile synchronisation's
// plan against a real FTP server before Go runs it.

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QWizard>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/application.h"
#include "app/commands.h"
#include "platform/ini_file.h"
#include "platform/prompter.h"
#include "platform/strings.h"
#include "platform/text.h"
#include "store/profiles.h"
#include "ui/image_list_view.h"
#include "ui/main_frame.h"
#include "ui/new_profile_wizard.h"
#include "ui/profiles_dialog.h"
#include "ui/show_changes_dialog.h"
#include "ui/sync_controller.h"
#include "ftp_test_server.h"
#include "main_window_test_support.h"

using namespace albumsmith;
using namespace albumsmith::ui;
namespace fs = std::filesystem;

namespace {

constexpr int kRunLimitMs = 30000;
const char* const kPin = "3F:A0:11:9C:DE:42:7B:05";

// As the user picks an entry: the box changes and says it was activated.
void Choose(QComboBox* box, const char* protocol) {
  const int index = box->findData(QString::fromLatin1(protocol));
  QVERIFY2(index >= 0, protocol);
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace

class ServerChoicesWindowTests : public MainWindowTestCase {
  Q_OBJECT

 private:
  std::unique_ptr<albumsmith::ui_test::FtpServer> server_;

  // A private key as far as the windows are concerned: a readable file.
  QString keyFile() const {
    const QString path = scratch_->filePath(QStringLiteral("id_ed25519"));
    std::ofstream(path.toStdString())
        << "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n";
    return path;
  }

  // Whether a message that begins with `start` was shown.
  bool toldStarting(const std::string& start) const {
    for (const std::string& text : prompter_.texts())
      if (StartsWith(text, start)) return true;
    return false;
  }

  std::unique_ptr<ProfilesDialog> profilesDialog(const char* name) {
    auto dialog = std::make_unique<ProfilesDialog>(profilesDir(), *settings_);
    dialog->show();
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ProfileList"));
    const auto found = list->findItems(QString::fromUtf8(name), Qt::MatchExactly);
    if (!found.isEmpty()) list->setCurrentItem(found.front());
    return dialog;
  }

  void makeFtpsProfile() {
    ProfileSettings settings = NewProfileSettings("Pinned");
    settings.serverName = "ftp.example.org";
    settings.login = "anna";
    settings.password = "s3cret";
    settings.remoteDir = "/album/";
    settings.protocol = "ftps";
    settings.fingerprint = kPin;
    QVERIFY(CreateProfile(profilesDir(), settings));
  }

  // The window's profile with two folders of photos, published to the test server.
  void makePublishedProfile() {
    ProfileSettings settings = NewProfileSettings("Trips");
    settings.serverName = server_->serverText();
    settings.login = server_->login().toStdString();
    settings.password = server_->password().toStdString();
    settings.remoteDir = "/album/";
    settings.php = 0;
    QVERIFY(CreateProfile(profilesDir(), settings));
    const fs::path images = profileDirOf("Trips") / "ImageTree";
    for (const auto& [folder, photo] : {std::pair{"Alps", "fujifilm-finepix40i.jpg"}, {"Beach", "kodak-dc210.jpg"}}) {
      fs::create_directories(images / folder);
      fs::copy_file(fs::path(ALBUMSMITH_TEST_DATA) / "ui" / photo, images / folder / photo);
    }
  }

  // "Show changes…" up to its dialog; `act` gets the dialog and the plan's lines.
  void showChanges(MainFrame& frame, std::function<void(ShowChangesDialog*, const QStringList&)> act) {
    QVERIFY(enabled(frame, CommandId::kShowChanges));
    bool seen = false;
    whenModal<ShowChangesDialog>([&](ShowChangesDialog* dialog) {
      seen = true;
      // The plan is worked out before the dialog comes: nothing else may start meanwhile.
      QVERIFY(frame.syncController()->running());
      QStringList lines;
      for (int row = 0; row < dialog->list()->count(); ++row) lines << dialog->list()->item(row)->text();
      act(dialog, lines);
    });
    frame.action(CommandId::kShowChanges)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(seen || QTest::currentTestFailed(), kRunLimitMs);
  }

 private slots:
  void initTestCase() {
    QVERIFY(setUpRun());
    QString error;
    server_ = albumsmith::ui_test::FtpServer::Start(error);
    QVERIFY2(server_, qPrintable(error));
  }

  void cleanupTestCase() { server_.reset(); }

  void init() {
    QVERIFY(setUpTest());
    setUpWindow();
    server_->clear();
  }

  void cleanup() { tearDownTest(); }

  // The server page follows the protocol: the key only for SFTP, Passive
  // not for it; a key that cannot be read keeps the page; with a key the
  // password is its passphrase and may be empty; Finish writes the choices.
  void wizardServerPageFollowsTheProtocol() {
    NewProfileWizard wizard(profilesDir());
    wizard.show();
    auto edit = [&wizard](const char* name) { return wizard.findChild<QLineEdit*>(QLatin1String(name)); };
    auto* protocol = wizard.findChild<QComboBox*>(QStringLiteral("Protocol"));
    auto* browse = wizard.findChild<QPushButton*>(QStringLiteral("KeyFileBrowse"));
    auto* passive = wizard.findChild<QCheckBox*>(QStringLiteral("PassiveMode"));
    auto* connections = wizard.findChild<QSpinBox*>(QStringLiteral("Connections"));
    auto* passwordLabel = wizard.findChild<QLabel*>(QStringLiteral("PasswordLabel"));
    QVERIFY(protocol && browse && passive && connections && passwordLabel);

    edit("ProfileName")->setText(QStringLiteral("Keyed"));
    wizard.next();
    QCOMPARE(wizard.currentId(), int(NewProfileWizard::kServerPage));
    edit("ServerName")->setText(QStringLiteral("ssh.example.org"));
    QCOMPARE(protocol->currentData().toString(), QStringLiteral("ftp"));
    QCOMPARE(connections->value(), 4);
    QCOMPARE(connections->minimum(), 1);
    QCOMPARE(connections->maximum(), 8);

    const struct {
      const char* protocol;
      bool ssh;
    } choices[] = {{"sftp", true}, {"ftps", false}, {"ftp", false}, {"sftp", true}};
    for (const auto& c : choices) {
      Choose(protocol, c.protocol);
      QVERIFY2(edit("KeyFile")->isEnabled() == c.ssh, c.protocol);
      QVERIFY2(browse->isEnabled() == c.ssh, c.protocol);
      QVERIFY2(passive->isEnabled() == !c.ssh, c.protocol);
    }
    SaveScreenshot(&wizard, QStringLiteral("wizard-server-page-sftp"));

    // Missing, or a folder: the page stays, saying which file and why.
    for (const QString& unreadable : {scratch_->filePath(QStringLiteral("no-such-key")), scratch_->path()}) {
      prompter_.Clear();
      edit("KeyFile")->setText(unreadable);
      wizard.next();
      QCOMPARE(wizard.currentId(), int(NewProfileWizard::kServerPage));
      QVERIFY2(toldStarting(FormatString(TextId::kKeyFileUnreadable, {unreadable.toStdString()}) + "\r\n\r\n"),
               qPrintable(unreadable));
    }

    edit("KeyFile")->setText(keyFile());
    connections->setValue(2);
    wizard.next();
    QCOMPARE(wizard.currentId(), int(NewProfileWizard::kLoginPage));
    QCOMPARE(passwordLabel->text(), QStringLiteral("Key passphrase"));
    edit("Login")->setText(QStringLiteral("anna"));
    // A key without a passphrase.
    prompter_.Clear();
    wizard.next();
    QCOMPARE(wizard.currentId(), int(NewProfileWizard::kRemotePage));
    QVERIFY(!told(LoadString(TextId::kEnterPassword)));
    prompter_.Queue(Answer::Ok);  // the remote directory's warning, should it come
    wizard.next();
    QCOMPARE(wizard.currentId(), int(NewProfileWizard::kFinalPage));
    wizard.button(QWizard::FinishButton)->click();

    const IniFile ini(fs::path(profilesDir()) / "Keyed" / "Profile.ini");
    QCOMPARE(ini.ReadString("Remote", "Protocol"), std::string("sftp"));
    QCOMPARE(ini.ReadString("Remote", "KeyFile"), keyFile().toStdString());
    QCOMPARE(ini.ReadInt("Remote", "Connections"), 2);
    QCOMPARE(ReadProfile(profilesDir(), "Keyed").password, std::string());

    // The same wizard back on FTP: the password is a password again, and needed.
    wizard.back();
    wizard.back();
    Choose(protocol, "ftp");
    QCOMPARE(passwordLabel->text(), QStringLiteral("Password"));
  }

  // OK writes what the server tab shows; the pin goes with a protocol
  // change or Forget and stays otherwise.
  void profilesDialogSavesTheServerChoices_data() {
    QTest::addColumn<QString>("protocol");  // empty: left as it was
    QTest::addColumn<bool>("forget");
    QTest::addColumn<int>("connections");
    QTest::addColumn<QString>("savedProtocol");
    QTest::addColumn<QString>("savedPin");
    QTest::newRow("to SFTP with a key") << "sftp" << false << 2 << "sftp"
                                        << "";
    QTest::newRow("to FTP") << "ftp" << false << 4 << "ftp"
                            << "";
    QTest::newRow("same protocol") << "" << false << 8 << "ftps" << kPin;
    QTest::newRow("Forget") << "" << true << 4 << "ftps"
                            << "";
  }

  void profilesDialogSavesTheServerChoices() {
    QFETCH(QString, protocol);
    QFETCH(bool, forget);
    QFETCH(int, connections);
    QFETCH(QString, savedProtocol);
    QFETCH(QString, savedPin);
    makeFtpsProfile();
    auto dialog = profilesDialog("Pinned");
    auto* fingerprint = dialog->findChild<QLineEdit*>(QStringLiteral("Fingerprint"));
    auto* forgetButton = dialog->findChild<QPushButton*>(QStringLiteral("ForgetFingerprint"));
    auto* box = dialog->findChild<QComboBox*>(QStringLiteral("Protocol"));
    QCOMPARE(box->currentData().toString(), QStringLiteral("ftps"));
    QCOMPARE(fingerprint->text(), QString::fromLatin1(kPin));
    QVERIFY(fingerprint->isReadOnly());
    QVERIFY(forgetButton->isEnabled());

    if (!protocol.isEmpty()) Choose(box, protocol.toLatin1().constData());
    if (protocol == QStringLiteral("sftp")) {
      QVERIFY(!dialog->findChild<QCheckBox*>(QStringLiteral("PassiveMode"))->isEnabled());
      dialog->findChild<QLineEdit*>(QStringLiteral("KeyFile"))->setText(keyFile());
      QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("PasswordLabel"))->text(), QStringLiteral("Key passphrase"));
      SaveScreenshot(dialog.get(), QStringLiteral("profiles-dialog-server-sftp"));
    }
    if (forget) forgetButton->click();
    dialog->findChild<QSpinBox*>(QStringLiteral("Connections"))->setValue(connections);
    prompter_.Queue(Answer::Yes);  // save the changes
    dialog->accept();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));

    const ProfileSettings saved = ReadProfile(profilesDir(), "Pinned");
    QCOMPARE(QString::fromStdString(saved.protocol), savedProtocol);
    QCOMPARE(QString::fromStdString(saved.fingerprint), savedPin);
    QCOMPARE(saved.connections, connections);
    QCOMPARE(saved.keyFile.empty(), protocol != QStringLiteral("sftp"));
  }

  // An SFTP key that cannot be read keeps the dialog open and the file as it was.
  void profilesDialogRefusesAnUnreadableKey() {
    makeFtpsProfile();
    const fs::path ini = fs::path(profilesDir()) / "Pinned" / "Profile.ini";
    const auto before = fs::last_write_time(ini);
    auto dialog = profilesDialog("Pinned");
    Choose(dialog->findChild<QComboBox*>(QStringLiteral("Protocol")), "sftp");
    const QString missing = scratch_->filePath(QStringLiteral("gone/id_rsa"));
    dialog->findChild<QLineEdit*>(QStringLiteral("KeyFile"))->setText(missing);
    dialog->accept();
    QVERIFY(dialog->isVisible());
    QVERIFY(toldStarting(FormatString(TextId::kKeyFileUnreadable, {missing.toStdString()})));
    QVERIFY(!told(LoadString(TextId::kSaveProfileQuestion)));
    QCOMPARE(fs::last_write_time(ini), before);
    QCOMPARE(ReadProfile(profilesDir(), "Pinned").protocol, std::string("ftps"));
  }

  // The plan of a profile never published: every folder's files and pages
  // and the question about the support files, ending with the summary.
  // Cancel leaves the server empty; Go then publishes what was listed.
  void showChangesListsThePlanThenGoRunsIt() {
    makePublishedProfile();
    auto frame = openWindow("Trips");
    waitForFolder(*frame, "", kRunLimitMs);

    QStringList planned;
    showChanges(*frame, [&](ShowChangesDialog* dialog, const QStringList& lines) {
      planned = lines;
      SaveScreenshot(dialog, QStringLiteral("show-changes-dialog"));
      dialog->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!frame->syncController()->running(), kRunLimitMs);
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY2(planned.contains(QStringLiteral("upload /album/albsite/m/Alps/fujifilm-finepix40i.jpg")),
             qPrintable(planned.join('\n')));
    QVERIFY(planned.contains(QStringLiteral("upload /album/albsite/s/Beach/kodak-dc210.jpg")));
    QVERIFY(planned.contains(QStringLiteral("upload /album/Beach/index.html")));
    QVERIFY(planned.contains(QStringLiteral("mkdir /album/albsite/s/Alps/")));
    QVERIFY(planned.last().endsWith(QStringLiteral(" questions")));
    QVERIFY(std::count_if(planned.begin(), planned.end(),
                          [](const QString& line) { return line.startsWith(QStringLiteral("ask: ")); }) >= 1);
    // Cancel: no file reached the server (the clock probe went again; the
    // base directory it needed may stay), nothing was marked as published.
    for (const auto& entry : fs::recursive_directory_iterator(server_->root()))
      QVERIFY2(!entry.is_regular_file(), entry.path().c_str());
    QVERIFY(!frame->session().remoteChecked);

    showChanges(*frame, [&](ShowChangesDialog* dialog, const QStringList& lines) {
      QCOMPARE(lines, planned);
      QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("PlanCounts"))->text().startsWith(QStringLiteral("Uploads: ")),
               true);
      dialog->goButton()->click();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!frame->syncController()->running(), kRunLimitMs);
    QVERIFY(!QTest::currentTestFailed());
    for (const QString& line : planned) {
      if (!line.startsWith(QStringLiteral("upload /"))) continue;
      const fs::path sent = server_->root() / line.mid(8).toStdString();
      QVERIFY2(fs::is_regular_file(sent), qPrintable(line));
    }
    QVERIFY(frame->session().remoteChecked);

    // Published: the plan now has next to nothing to send.
    showChanges(*frame, [&](ShowChangesDialog* dialog, const QStringList& lines) {
      QVERIFY2(!lines.contains(QStringLiteral("upload /album/albsite/m/Alps/fujifilm-finepix40i.jpg")),
               qPrintable(lines.join('\n')));
      QVERIFY(lines.size() < planned.size());
      dialog->reject();
    });
    QTRY_VERIFY_WITH_TIMEOUT(!frame->syncController()->running(), kRunLimitMs);
  }
};

std::unique_ptr<QObject> NewServerChoicesWindowTests() { return std::make_unique<ServerChoicesWindowTests>(); }

#include "server_choices_window_tests.moc"
