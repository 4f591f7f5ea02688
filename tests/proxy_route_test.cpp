// Which proxy libcurl takes from the environment, asked of libcurl itself;
// nothing is resolved or sent, so the addresses need no server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fetch/proxy_route.h"

namespace {

const char* const VARIABLES[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                 "all_proxy",  "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

// Sets exactly the given proxy variables for one case, and puts the
// environment back as it was.
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::map<std::string, std::string>& set) {
    for (const char* name : VARIABLES) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      else saved_[name] = std::nullopt;
      ::unsetenv(name);
    }
    for (const auto& [name, value] : set) ::setenv(name.c_str(), value.c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const auto& [name, value] : saved_)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST(ProxyRoute, AsLibcurlTakesItFromTheEnvironment) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> environment;
    std::string url;
    std::string variable, proxy, no_proxy_variable;
  };
  const Case cases[] = {
      {"none", {}, "http://127.0.0.1:1/x", "", "", ""},
      {"http_proxy", {{"http_proxy", "http://127.0.0.1:3128"}}, "http://127.0.0.1:1/x", "http_proxy",
       "127.0.0.1:3128", ""},
      // libcurl never reads HTTP_PROXY (a CGI's environment could set it).
      {"HTTP_PROXY is not read", {{"HTTP_PROXY", "http://127.0.0.1:3128"}}, "http://127.0.0.1:1/x", "", "", ""},
      {"https_proxy is not for http", {{"https_proxy", "http://127.0.0.1:3128"}}, "http://127.0.0.1:1/x", "", "", ""},
      {"HTTPS_PROXY for https", {{"HTTPS_PROXY", "127.0.0.1:3129"}}, "https://127.0.0.1:1/x", "HTTPS_PROXY",
       "127.0.0.1:3129", ""},
      {"ALL_PROXY", {{"ALL_PROXY", "http://127.0.0.1:3130"}}, "http://127.0.0.1:1/x", "ALL_PROXY", "127.0.0.1:3130", ""},
      {"the user and password left out", {{"http_proxy", "http://user:Pw-3x@proxy.example:8080/"}},
       "http://127.0.0.1:1/x", "http_proxy", "proxy.example:8080", ""},
      {"no_proxy names the host", {{"http_proxy", "http://127.0.0.1:3128"}, {"no_proxy", "127.0.0.1"}},
       "http://127.0.0.1:1/x", "", "", "no_proxy"},
      {"NO_PROXY names another host", {{"http_proxy", "http://127.0.0.1:3128"}, {"NO_PROXY", "example.org"}},
       "http://127.0.0.1:1/x", "http_proxy", "127.0.0.1:3128", "NO_PROXY"},
      {"an empty http_proxy", {{"http_proxy", ""}}, "http://127.0.0.1:1/x", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProxyEnvironment environment(c.environment);
    const ProxyRoute route = proxy_route(c.url);
    EXPECT_EQ(route.variable, c.variable);
    EXPECT_EQ(route.proxy, c.proxy);
    EXPECT_EQ(route.no_proxy_variable, c.no_proxy_variable);
    EXPECT_EQ(route.proxied(), !c.variable.empty());
  }
}

}  // namespace
