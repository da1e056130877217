#pragma once
// Comparing a screenshot with its reference picture: a small per-pixel
// tolerance, and a picture of the differences for a person to look at.

#include <filesystem>
#include <string>

namespace screens {

struct Tolerance {
    int channel = 24;            // a pixel differs when a channel is off by more than this
    double differing = 0.002;    // share of differing pixels still accepted
};

struct Comparison {
    bool same = false;
    std::string problem;  // why not, for the failure message
    long differing = 0;
    long pixels = 0;
};

// Compares two PNG files; on a difference beyond the tolerance, writes
// `diffFile`: the actual picture dimmed, with the differing pixels in red.
Comparison comparePictures(const std::filesystem::path& actual, const std::filesystem::path& reference,
                           const std::filesystem::path& diffFile, Tolerance tolerance = {});

// Where the screens' pictures live: the committed references, and this
// build's output (actual pictures and diffs).
std::filesystem::path referenceFolder();
std::filesystem::path outputFolder();

// Set (to anything) by tests/screens/update-references.sh: the actual
// pictures replace the references instead of being compared with them.
bool updatingReferences();

// Checks one picture of `outputFolder()` against its reference (or records
// it as the new reference), as a gtest assertion.
void expectMatchesReference(const std::string& name, Tolerance tolerance = {});

}  // namespace screens
