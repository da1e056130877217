/*
 * Judges a screenshot by counting the pixels that stray too far from the reference picture.
 * expectMatchesReference is the way in for tests: it insists on a screenshot, then either copies
 * it over the reference or hands both files to comparePictures and reports the problem text. Both
 * pictures are first brought to one 32-bit format, so the stored PNG formats need not match.
 */
#include "tests/screens/ScreenCompare.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace screens {

namespace {

// Returns null when the file cannot be read. The caller owns the surface and frees it.
SDL_Surface* loadArgb(const fs::path& file)
{
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (s == nullptr) return nullptr;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    return argb;
}

// Steps rows in bytes, since pitch can exceed four bytes times the width. It needs a 32-bit
// surface and checks no bounds.
Uint32& at(SDL_Surface* s, int x, int y) { return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x]; }

}  // namespace

Comparison comparePictures(const fs::path& actual, const fs::path& reference, const fs::path& diffFile,
                           Tolerance tolerance)
{
    Comparison c;
    SDL_Surface* a = loadArgb(actual);
    SDL_Surface* r = loadArgb(reference);
    if (a == nullptr || r == nullptr) {
        c.problem = std::string("cannot read ") + (a == nullptr ? actual.string() : reference.string());
    } else if (a->w != r->w || a->h != r->h) {
        c.problem = "the picture is " + std::to_string(a->w) + "x" + std::to_string(a->h) + ", the reference " +
                    std::to_string(r->w) + "x" + std::to_string(r->h);
    } else {
        SDL_Surface* diff = SDL_CreateRGBSurfaceWithFormat(0, a->w, a->h, 32, SDL_PIXELFORMAT_ARGB8888);
        c.pixels = static_cast<long>(a->w) * a->h;
        for (int y = 0; y < a->h; ++y) {
            for (int x = 0; x < a->w; ++x) {
                Uint8 ar, ag, ab, aa, rr, rg, rb, ra;
                SDL_GetRGBA(at(a, x, y), a->format, &ar, &ag, &ab, &aa);
                SDL_GetRGBA(at(r, x, y), r->format, &rr, &rg, &rb, &ra);
                // The largest channel difference decides, and alpha is left out. With the default
                // of 24, a green of 100 against 125 counts as off.
                const int delta = std::max({std::abs(ar - rr), std::abs(ag - rg), std::abs(ab - rb)});
                const bool off = delta > tolerance.channel;
                c.differing += off ? 1 : 0;
                // A third of the average brightness: white gives 765 / 9 = 85, dark enough for the
                // red to stand out.
                const auto dim = static_cast<Uint8>((ar + ag + ab) / 9);
                at(diff, x, y) = off ? SDL_MapRGBA(diff->format, 255, 0, 0, 255) : SDL_MapRGBA(diff->format, dim, dim, dim, 255);
            }
        }
        // For 568x320 there are 181760 pixels, and 0.002 of them is 363.52, so 363 may differ and
        // 364 fail.
        c.same = static_cast<double>(c.differing) <= tolerance.differing * static_cast<double>(c.pixels);
        if (!c.same) {
            // With an error code, a folder that cannot be made does not throw, and the problem
            // text is still filled in.
            std::error_code ec;
            fs::create_directories(diffFile.parent_path(), ec);
            IMG_SavePNG(diff, diffFile.string().c_str());
            c.problem = std::to_string(c.differing) + " of " + std::to_string(c.pixels) +
                        " pixels differ from the reference; differences in red: " + diffFile.string();
        }
        SDL_FreeSurface(diff);
    }
    if (a) SDL_FreeSurface(a);
    if (r) SDL_FreeSurface(r);
    return c;
}

fs::path referenceFolder() { return fs::path(QUIZZARO_TEST_DIR) / "screens" / "reference"; }

fs::path outputFolder() { return fs::path(QUIZZARO_TEST_OUTPUT) / "screens"; }

bool updatingReferences()
{
    const char* v = std::getenv("QUIZZARO_UPDATE_SCREENS");
    // An empty value counts as unset, while "0" counts as set.
    return v != nullptr && *v != '\0';
}

void expectMatchesReference(const std::string& name, Tolerance tolerance)
{
    const fs::path actual = outputFolder() / (name + ".png");
    const fs::path reference = referenceFolder() / (name + ".png");
    // A failed ASSERT leaves only this function, so a caller looping over pictures goes on to the
    // next.
    ASSERT_TRUE(fs::is_regular_file(actual)) << name << ": no screenshot was written";
    if (updatingReferences()) {
        fs::create_directories(referenceFolder());
        fs::copy_file(actual, reference, fs::copy_options::overwrite_existing);
        return;
    }
    ASSERT_TRUE(fs::is_regular_file(reference))
        << name << ": no reference picture " << reference << "; look at " << actual
        << " and, if it is right, run tests/screens/update-references.sh";
    const fs::path diff = outputFolder() / (name + ".diff.png");
    fs::remove(diff);  // a diff left by an earlier run would mislead
    const Comparison c = comparePictures(actual, reference, diff, tolerance);
    EXPECT_TRUE(c.same) << name << ": " << c.problem << " (actual picture: " << actual << ")";
}

}  // namespace screens
