// The password file: its first line verbatim, whatever it holds, and the
// system's reason when it cannot be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "config/password_file.h"
#include "fetch/trust.h"

namespace {

namespace fs = std::filesystem;

class PasswordFile : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/orvek-pwfile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string file_with(const std::string& bytes) {
    const fs::path path = root_ / ("pw" + std::to_string(files_++));
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path root_;
  int files_ = 0;
};

TEST_F(PasswordFile, FirstLineVerbatim) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string password;
  };
  const Case cases[] = {
      {"spaces and a hash", "s3cret pass #1; it's\n", "s3cret pass #1; it's"},
      {"white space at both ends kept", " \tpw \t\n", " \tpw \t"},
      {"CRLF: the carriage return dropped", "pw\r\n", "pw"},
      {"a carriage return not before a line feed kept", "p\rw\n", "p\rw"},
      {"no line feed at all", "pw", "pw"},
      {"only the first line", "first\nsecond\n", "first"},
      {"an empty first line", "\nsecond\n", ""},
      {"an empty file", "", ""},
      {"bytes beyond ASCII", "p\xc3\xa4ss\xff\n", "p\xc3\xa4ss\xff"},
      {"exactly the longest line", std::string(PASSWORD_FILE_LINE_LIMIT, 'x') + "\n",
       std::string(PASSWORD_FILE_LINE_LIMIT, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PasswordFileRead read = read_password_file(file_with(c.bytes));
    ASSERT_TRUE(read.password) << read.reason;
    EXPECT_EQ(*read.password, c.password);
  }
}

TEST_F(PasswordFile, RefusedWithTheReason) {
  const std::string fifo = (root_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string reason;
  };
  const Case cases[] = {
      {"missing", (root_ / "missing").string(), "No such file or directory"},
      {"a folder", root_.string(), "Is a directory"},
      // Opened without waiting for a writer.
      {"a FIFO", fifo, "not a regular file"},
      {"no path", "", "no file named"},
      {"a zero byte in the line", file_with(std::string("pa\0ss\n", 6)), "its first line holds a zero byte"},
      {"a line over the limit", file_with(std::string(PASSWORD_FILE_LINE_LIMIT + 1, 'x') + "\n"),
       "its first line is longer than 4096 bytes"},
      {"over the limit, no line feed", file_with(std::string(100000, 'x')),
       "its first line is longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PasswordFileRead read = read_password_file(c.path);
    EXPECT_FALSE(read.password);
    EXPECT_EQ(read.reason, c.reason);
  }
}

// What the check from the shell says of a password file's line, never the
// password itself.
TEST(PasswordSurprises, NamedWithoutThePassword) {
  struct Case {
    const char* name;
    std::string password;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"plain", "s3cret", {}},
      {"a blank inside", "s3 cret", {}},
      {"double quotes", "\"s3cret\"", {"the quotes are part of the password"}},
      {"single quotes", "'s3cret'", {"the quotes are part of the password"}},
      {"one quote", "\"s3cret", {}},
      {"a lone quote", "\"", {}},
      {"a trailing space", "s3cret ", {"the password ends with a blank"}},
      {"a trailing tab", "s3cret\t", {"the password ends with a blank"}},
      {"a leading space", " s3cret", {"the password begins with a blank"}},
      {"a carriage return at the end", "s3cret\r", {"the password ends with a carriage return"}},
      {"a byte-order mark",
       "\xEF\xBB\xBFs3cret",
       {"the file starts with a byte-order mark (EF BB BF), which is sent as part of the password: save it without"}},
      {"quoted, with a blank after", "\"s3cret\" ", {"the password ends with a blank"}},
      {"empty", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> said = password_surprises(c.password);
    EXPECT_EQ(said, c.said);
    for (const std::string& words : said) EXPECT_EQ(words.find("s3cret"), std::string::npos);
  }
}

// A CA file is read as libcurl has OpenSSL read it: only a certificate in it
// counts.
TEST_F(PasswordFile, CaFileWithoutACertificateIsNamed) {
  const std::string certificate =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIBejCCASGgAwIBAgIUBIOCtZ6mADp7lUzG4KaisAk9jXowCgYIKoZIzj0EAwIw\n"
    "EjEQMA4GA1UEAwwHdGVzdC1jYTAgFw0yNjEyMTEwNjQ5MjFaGA8yMTI2MTExNzA2\n"
    "NDkyMVowEjEQMA4GA1UEAwwHdGVzdC1jYTBZMBMGByqGSM49AgEGCCqGSM49AwEH\n"
    "A0IABIobeO5Vc1SNMsd8rmcRmrXl/lZK3xP+eXPBdSnuUHMgeT6BrIOhozoaTAX0\n"
    "Qd7ZhR4KthW7KowOmS8ec3jcZdKjUzBRMB0GA1UdDgQWBBQPvoSCfV7uHLhYSk4A\n"
    "dGuxyhqT/TAfBgNVHSMEGDAWgBQPvoSCfV7uHLhYSk4AdGuxyhqT/TAPBgNVHRMB\n"
    "Af8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQCIFh6jmLUnx5+llkbWpFTRk2XToFo\n"
    "bWw4DlSMXsW/XNllAiBHgSCO3OhWrrGfjMjoof/2M2pJbtOpmJAbv0bcjHMWOA==\n"
    "-----END CERTIFICATE-----\n";
  const std::string key =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgBvp4oy7rq9L8gDgP\n"
    "uxxwDePJHr4STao+FQWN/ERolpmhRANCAASKG3juVXNUjTLHfK5nEZq15f5WSt8T\n"
    "/nlzwXUp7lBzIHk+gayDoaM6GkwF9EHe2YUeCrYVuyqMDpkvHnN43GXS\n"
    "-----END PRIVATE KEY-----\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::string fault;
  };
  const Case cases[] = {
      {"a certificate", certificate, ""},
      {"a certificate after its key", key + certificate, ""},
      {"a private key", key, "holds no certificate"},
      {"empty", "", "holds no certificate"},
      {"text", "not a certificate\n", "holds no certificate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ca_file_fault(file_with(c.bytes)), c.fault);
  }
  // A file that cannot be opened is the caller's to name, in the system's words.
  EXPECT_EQ(ca_file_fault((root_ / "missing").string()), "");
}

TEST(PinLine, OnlySha256PinsAreTaken) {
  const std::string key = "eJMFoVu055zpeEcHSFN6bzg3u7faR+DlpbeHSDZLSrY=";
  const std::string other = "tcSnO4d4onfOOKS8Np/pfreXxDRnOKDYGsdlVhX9moY=";
  struct Case {
    const char* name;
    std::string pin;
    bool fine;
  };
  const Case cases[] = {
      {"one key", "sha256//" + key, true},
      {"two keys", "sha256//" + key + ";sha256//" + other, true},
      {"empty", "", false},
      {"an empty piece after ';'", "sha256//" + key + ";", false},
      // libcurl would read a file of this name as the key.
      {"a file name", "/etc/orvek/server.pub", false},
      {"upper-case prefix", "SHA256//" + key, false},
      {"a character short", "sha256//" + key.substr(1), false},
      {"no padding", "sha256//" + key.substr(0, 43) + "A", false},
      {"two padding characters", "sha256//" + key.substr(0, 42) + "==", false},
      {"not base64", "sha256//" + std::string(43, '!') + "=", false},
      {"the hex digest", "sha256//" + std::string(64, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pin_line_fault(c.pin).empty(), c.fine) << pin_line_fault(c.pin);
  }
}

}  // namespace
