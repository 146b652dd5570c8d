#include "velmo/codelite/xml_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace velmo::codelite {
namespace {

TEST(DecodeXmlReferencesTest, ExpandsWhatXmlDefinesAndKeepsTheRest) {
  struct Case {
    const char* written;
    const char* text;
    std::vector<std::size_t> references;
  };
  const Case cases[] = {
      {"", "", {}},
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'", {}},
      {"&#65;&#x42;&#x1F600;&#0000067;",
       "AB\xF0\x9F\x98\x80"
       "C",
       {}},
      // Declared entities and others the reader does not know stay as written.
      {"-I&inc;/x", "-I&inc;/x", {2}},
      {"&copy;&amp;copy;&a.b-c:d_1;", "&copy;&copy;&a.b-c:d_1;", {0, 12}},
      {"&\xC3\xA9t\xC3\xA9;", "&\xC3\xA9t\xC3\xA9;", {0}},
      // References to characters XML cannot hold stay references.
      {"&#0;&#xD800;&#xFFFE;&#1114112;&#99999999999;",
       "&#0;&#xD800;&#xFFFE;&#1114112;&#99999999999;",
       {0, 4, 12, 20, 30}},
      // A "&" that starts no reference is a character.
      {"a & b", "a & b", {}},
      {"&;&#;&#x;&#X41;&1a;&-a;&a b;&a", "&;&#;&#x;&#X41;&1a;&-a;&a b;&a", {}},
      {"&&lt;", "&<", {}},
  };
  for (const Case& c : cases) {
    const DecodedXmlText decoded = decodeXmlReferences(c.written);
    EXPECT_EQ(decoded.text, c.text) << c.written;
    EXPECT_EQ(decoded.references, c.references) << c.written;
  }
}

}  // namespace
}  // namespace velmo::codelite
