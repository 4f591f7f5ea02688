// The password hidden in each form a server could send it back in, and
// nothing hidden where it does not stand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/password_mask.h"
#include "check/shown_text.h"

namespace {

// The password of the examples: a blank, '&', '<' and '>' in it.
const std::string PASSWORD = "Pa&ss <x> s3cret pass";
const std::string USER = "plain";

struct MaskCase {
  const char* name;
  std::string password;
  std::string text;
  std::string shown;
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.name; }

class Mask : public testing::TestWithParam<MaskCase> {};

TEST_P(Mask, HidesEveryFormAndNothingElse) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(masked(c.text, password_mask(USER, {c.password})), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, Mask,
    testing::Values(
        MaskCase{"as_written", PASSWORD, "you sent: Pa&ss <x> s3cret pass.", "you sent: ********."},
        MaskCase{"in_upper_case", PASSWORD, "401: PA&SS <X> S3CRET PASS", "401: ********"},
        MaskCase{"in_mixed_case", PASSWORD, "pA&sS <X> s3CrEt PaSs", "********"},
        MaskCase{"form_encoded_in_a_redirect", PASSWORD,
                 "http://mon.example/login?user=plain&password=Pa%26ss+%3Cx%3E+s3cret+pass&next=1",
                 "http://mon.example/login?user=plain&password=********&next=1"},
        MaskCase{"percent_encoded_lower_hex", PASSWORD, "pa%26ss%20%3cx%3e%20s3cret%20pass", "********"},
        MaskCase{"query_encoded_by_a_browser", PASSWORD, "?pw=Pa&ss%20%3Cx%3E%20s3cret%20pass", "?pw=********"},
        MaskCase{"query_encoded_in_an_attribute", PASSWORD, "<a href=\"?pw=Pa&amp;ss%20%3Cx%3E%20s3cret%20pass\">",
                 "<a href=\"?pw=********\">"},
        MaskCase{"html_named_references", PASSWORD, "Wrong password: Pa&amp;ss &lt;x&gt; s3cret pass!",
                 "Wrong password: ********!"},
        MaskCase{"html_with_the_greater_sign_written", PASSWORD, "Pa&amp;ss &lt;x> s3cret pass", "********"},
        MaskCase{"decimal_references_blanks_too", PASSWORD, "Pa&#38;ss&#32;&#60;x&#62;&#32;s3cret&#32;pass",
                 "********"},
        MaskCase{"hexadecimal_references", PASSWORD, "Pa&#x26;ss &#x3c;x&#x3E; s3cret pass", "********"},
        MaskCase{"php_quotes", "it's \"q\"", "<b>it&#039;s &quot;q&quot;</b>", "<b>********</b>"},
        MaskCase{"python_quotes", "it's \"q\"", "it&#x27;s &quot;q&quot;", "********"},
        MaskCase{"go_quotes", "it's \"q\"", "it&#39;s &#34;q&#34;", "********"},
        MaskCase{"xml_quotes", "it's \"q\"", "it&apos;s &quot;q&quot;", "********"},
        MaskCase{"utf8_percent_encoded", "p\xC3\xA4ssw\xC3\xB6rd", "pw=p%C3%A4ssw%c3%b6rd", "pw=********"},
        MaskCase{"utf8_as_code_points", "p\xC3\xA4ssw\xC3\xB6rd", "p&#228;ssw&#xF6;rd p&#xe4;ssw&#xf6;rd",
                 "p&#228;ssw&#xF6;rd ********"},
        MaskCase{"base64", PASSWORD, "echo UGEmc3MgPHg+IHMzY3JldCBwYXNz", "echo ********"},
        MaskCase{"basic_credentials", PASSWORD, "Authorization: Basic cGxhaW46UGEmc3MgPHg+IHMzY3JldCBwYXNz",
                 "Authorization: Basic ********"},
        MaskCase{"basic_credentials_url_alphabet", PASSWORD, "t=cGxhaW46UGEmc3MgPHg-IHMzY3JldCBwYXNz", "t=********"},
        // Another user's name before it: the password's base64 at the other
        // two alignments, and bytes after it.
        MaskCase{"another_users_basic_credentials", PASSWORD, "Basic Ym9iOlBhJnNzIDx4PiBzM2NyZXQgcGFzcw==",
                 "Basic Ym9iOl********w=="},
        MaskCase{"other_alignment", PASSWORD, "Basic eDpQYSZzcyA8eD4gczNjcmV0IHBhc3M=", "Basic eDp********M="},
        MaskCase{"more_bytes_after_it", PASSWORD, "UGEmc3MgPHg+IHMzY3JldCBwYXNzCm1vcmU=", "********Cm1vcmU="},
        MaskCase{"inside_a_longer_word", "s3cret", "mys3crets", "my********s"},
        MaskCase{"touching_and_overlapping_as_one", "abab", "xabababx abababab", "x********x ********"},
        // Not the password: its parts, the user name, another password's base64.
        MaskCase{"parts_stay", PASSWORD, "Pa&ss s3cret pass <x>", "Pa&ss s3cret pass <x>"},
        MaskCase{"the_user_name_stays", PASSWORD, "user plain, cGxhaW46", "user plain, cGxhaW46"},
        MaskCase{"another_password_stays", PASSWORD, "Basic cGxhaW46b3RoZXI=", "Basic cGxhaW46b3RoZXI="},
        MaskCase{"no_password_no_mask", "", "anything at all", "anything at all"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every form in the list is hidden by the mask, whatever stands around it.
TEST(PasswordForms, EachIsHiddenInText) {
  for (const std::string& password : {PASSWORD, std::string("it's \"q\" & p\xC3\xA4ss"), std::string("ab")}) {
    const PasswordMask mask = password_mask(USER, {password});
    for (const std::string& form : password_forms(USER, password))
      EXPECT_EQ(masked("<p>" + form + "</p>", mask), "<p>********</p>") << password << ": " << form;
  }
}

// The excerpt of a page masks the body as it came: a password holding
// "<x>" is hidden before the tag is taken out.
TEST(PasswordForms, PageExcerptMasksBeforeTakingTagsOut) {
  const PasswordMask mask = password_mask(USER, {PASSWORD});
  EXPECT_EQ(page_excerpt("<p>you sent: <b>Pa&ss <x> s3cret pass</b></p>", mask), "you sent: ********");
  EXPECT_EQ(page_excerpt("<p>Pa&amp;ss &lt;x&gt; s3cret pass / Pa%26ss%20%3Cx%3E%20s3cret%20pass</p>", mask),
            "******** / ********");
  EXPECT_EQ(shown("\x1b[1mPA&SS <X> S3CRET PASS", mask), "^[[1m********");
}

}  // namespace
