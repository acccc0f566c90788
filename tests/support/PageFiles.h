// Pages a GUI test writes into its private directory and loads by URL.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestSupport.h"

namespace testsupport {

// dir/name holding text; its path.
inline std::string WritePage(const std::string& dir, const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    EXPECT_TRUE(WriteFile(path, text));
    return path;
}

inline std::string FileURL(const std::string& path) { return "file://" + path; }

}  // namespace testsupport
