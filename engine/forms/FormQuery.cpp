/*
 * Turns form data into query text and keeps the name table that fixes the order of a submission.
 * AppendFormPair encodes names and values through FormEncode, so a '&' or '=' inside a value
 * cannot split its pair. FormControlTable spreads controls over buckets by name; it holds plain
 * pointers and owns none of them.
 */
#include "engine/forms/FormQuery.h"

#include <cstring>

#include "engine/forms/FormControl.h"

namespace {

bool KeptAsItIs(unsigned char c) {
    if (c <= 0x20 || c >= 0x7F) return false;
    // Zero is already ruled out above; strchr would otherwise find it as the string's terminator.
    return std::strchr("&=#%+?", c) == nullptr;
}

}  // namespace

std::string FormEncode(const char* text, size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == ' ') {
            out += '+';
        } else if (KeptAsItIs(c)) {
            out += (char)c;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string FormEncode(const std::string& text) { return FormEncode(text.data(), text.size()); }

void AppendFormPair(std::string& query, const std::string& name, const std::string& value) {
    if (!query.empty()) query += '&';
    query += FormEncode(name);
    query += '=';
    query += FormEncode(value);
}

std::string FormGetURL(const std::string& action, const std::string& query) { return action + "?" + query; }

// ---------------------------------------------------------------- the table

int FormControlTable::BucketOf(const char* name) {
    // The byte sum ignores letter order, so "ab" and "ba" share a bucket and Find still has to
    // compare names.
    unsigned sum = 0;
    for (const unsigned char* p = (const unsigned char*)name; *p; ++p) sum += *p;
    return (int)(sum % kBuckets);
}

void FormControlTable::Insert(FormControl* control) { buckets[BucketOf(control->name.Text())].push_back(control); }

FormControl* FormControlTable::Find(const RefString& name) const {
    for (FormControl* c : buckets[BucketOf(name.Text())])
        if (c->name == name) return c;
    return nullptr;
}

// Bucket by bucket, and by insertion within a bucket, so the result need not follow the page.
std::vector<FormControl*> FormControlTable::InOrder() const {
    std::vector<FormControl*> out;
    for (const auto& bucket : buckets) out.insert(out.end(), bucket.begin(), bucket.end());
    return out;
}

void FormControlTable::Clear() {
    for (auto& bucket : buckets) bucket.clear();
}

int FormControlTable::Count() const {
    int n = 0;
    for (const auto& bucket : buckets) n += (int)bucket.size();
    return n;
}
