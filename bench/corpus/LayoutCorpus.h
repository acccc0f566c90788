// Documents for the layout benchmark: generated pages with a small
// vocabulary and much markup, and real English text with a large vocabulary
// (the documentation that Debian packages ship: plain text wrapped into
// paragraphs, and their HTML manuals as they are; a Zipf-distributed generated vocabulary where a machine has
// too little of it).
#pragma once

#include <cstddef>
#include <string>

namespace benchcorpus {

// About target bytes of generated HTML: headings, paragraphs, lists,
// preformatted blocks, links and phrase markup over a vocabulary of a few
// thousand words. The same text on every run.
std::string Generated(size_t target);

// About target bytes of real text from the files under docRoot (sorted by
// path; gzip files are read through zlib; a file whose text was seen
// already is skipped), each file a heading, then a text file's blank-line
// separated paragraphs as P elements, or a page's BODY with its markup. source says where the text came from. Falls back to
// Zipf() when docRoot holds too little text.
std::string RealText(size_t target, const std::string& docRoot, std::string* source);

// About target bytes of paragraphs drawn from a vocabulary of `words`
// distinct generated words with Zipf frequencies (s = 1).
std::string Zipf(size_t target, size_t words);

// The number of distinct blank-separated words in the text of an HTML
// document (tags and references left out).
size_t DistinctWords(const std::string& html);

}  // namespace benchcorpus
