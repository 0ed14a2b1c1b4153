#include "store/remote_choices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/messages.h"
#include "platform/strings.h"
#include "test_support.h"

namespace albumsmith {
namespace {

using test::Environment;

class RemoteChoicesTest : public ::testing::Test {
 protected:
  void SetUp() override { Environment::prompter().Clear(); }
  std::vector<std::string> Texts() const { return Environment::prompter().texts(); }
  test::TempDir dir_;
};

// A pin is kept only while the protocol stays what it was made for; an
// empty stored protocol is FTP.
TEST_F(RemoteChoicesTest, ChangingTheProtocolDropsThePin) {
  const struct {
    const char* stored;
    const char* chosen;
    const char* protocol;  // stored afterwards
    bool pinKept;
  } cases[] = {
      {"ftps", "ftps", "ftps", true}, {"ftps", "sftp", "sftp", false}, {"sftp", "ftps", "ftps", false},
      {"", "ftp", "", true},          {"", "ftps", "ftps", false},     {"ftp", "ftp", "ftp", true},
      {"odd", "ftp", "odd", true},    {"sftp", "ftp", "ftp", false},
  };
  for (const auto& c : cases) {
    ProfileSettings s;
    s.protocol = c.stored;
    s.fingerprint = "AA:BB";
    SetProfileProtocol(s, c.chosen);
    EXPECT_EQ(s.protocol, c.protocol) << c.stored << " -> " << c.chosen;
    EXPECT_EQ(s.fingerprint, c.pinKept ? "AA:BB" : "") << c.stored << " -> " << c.chosen;
  }
}

// A key that is there and readable passes; a missing one or a folder is
// named in the message with the system's reason.
TEST_F(RemoteChoicesTest, KeyFileMustBeReadable) {
  const auto key = dir_.path() / "id_ed25519";
  test::WriteText(key, "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  EXPECT_TRUE(CheckKeyFile(key.string()));
  EXPECT_TRUE(CheckKeyFile(""));
  EXPECT_TRUE(Texts().empty());

  const std::string missing = (dir_.path() / "gone").string();
  EXPECT_FALSE(CheckKeyFile(missing));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], FormatString(TextId::kKeyFileUnreadable, {missing}) + "\r\n\r\n" + SystemErrorText(ENOENT));

  Environment::prompter().Clear();
  EXPECT_FALSE(CheckKeyFile(dir_.path().string()));
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_NE(Texts()[0].find(dir_.path().string()), std::string::npos);

  if (!test::RunningAsRoot()) {
    Environment::prompter().Clear();
    ::chmod(key.c_str(), 0);
    EXPECT_FALSE(CheckKeyFile(key.string()));
    EXPECT_EQ(Texts().size(), 1u);
  }
}

// With a key the password is its passphrase, which a key may lack; a
// password login still needs one, and a key counts only for SFTP.
TEST_F(RemoteChoicesTest, PasswordNeededUnlessAKeyIsUsed) {
  ProfileSettings s;
  s.protocol = "sftp";
  s.keyFile = "/home/anna/.ssh/id_ed25519";
  EXPECT_TRUE(UsesKeyFile(s));
  EXPECT_TRUE(CheckProfilePassword(s));
  EXPECT_TRUE(Texts().empty());
  s.protocol = "ftps";
  EXPECT_FALSE(UsesKeyFile(s));
  EXPECT_FALSE(CheckProfilePassword(s));
  EXPECT_EQ(Texts(), std::vector<std::string>{LoadString(TextId::kEnterPassword)});
  s.password = "x";
  EXPECT_TRUE(CheckProfilePassword(s));
}

}  // namespace
}  // namespace albumsmith
