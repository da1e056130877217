// Settings kept as one text value in a key-value storage (the browser's local
// storage): round trip, damaged values kept aside and never overwritten,
// writes that do not land.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/settings/TextSettings.h"

namespace {

using engine::MemoryTextStorage;
using engine::TextSettings;

// Every store here keeps all its settings as one text under this key, and a test reaches that text
// through storage->values to plant damage, act as another writer or check what was saved. Damaged
// text is expected under the same key with ".corrupt-1", ".corrupt-2" and so on added. The tests
// spell those names and the messages out in full, so changing this value means changing them too.
constexpr const char* kKey = "quizzaro.settings";

// Stands in for a page load: the new store reads the storage while it is being constructed, so a
// message about damage appears during this call. The storage is shared, so it outlives the store
// and a second call sees just what was written to it.
std::unique_ptr<TextSettings> open(const std::shared_ptr<MemoryTextStorage>& storage)
{
    return std::make_unique<TextSettings>(storage, kKey, "the test storage");
}

TEST(TextSettings, ValuesWrittenAndFlushedAreThereAfterAReload)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    {
        auto s = open(storage);
        s->setBool("VideoAdshow_0", true);
        s->setInt("DayChange", 23);
        s->flush();
        // Set after the flush and dropped with the store at the end of this scope, so destroying a
        // store must not save by itself.
        s->setInt("NotFlushed", 1);
    }
    EXPECT_EQ(storage->values.at(kKey), engine::serializeSettings({{"DayChange", 23}, {"VideoAdshow_0", true}}));
    auto again = open(storage);
    EXPECT_TRUE(again->getBool("VideoAdshow_0"));
    EXPECT_EQ(again->getInt("DayChange"), 23);
    // The fallback of -1 differs from the 1 that was set, so it can only come back if the key is
    // absent.
    EXPECT_EQ(again->getInt("NotFlushed", -1), -1);
    EXPECT_TRUE(again->keptAside().empty());
}

TEST(TextSettings, ADamagedValueIsKeptAsideUnchangedAndTheDefaultsAreUsed)
{
    // Some of these are well-formed JSON of the wrong shape: a list or null at the top, a list as
    // a value, a fraction, or 99999999999, which is past the 2147483647 a 32-bit int can hold. The
    // last one needs its explicit length, 16 + 1 + 23 = 40, because a string built from the bare
    // literal would end at the NUL.
    const std::string damaged[] = {"", "{", "[]", "{\"DayChange\": [23]}", "{\"DayChange\": 1.5}",
                                   "{\"DayChange\": 99999999999}", std::string("{\"a\": tru\xff}"), "null",
                                   // Read as far as the NUL, the rest would be lost at the next save.
                                   std::string("{\"DayChange\": 3}\0{\"isVideoClosed\": true}", 40)};
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        auto storage = std::make_shared<MemoryTextStorage>();
        storage->values[kKey] = text;
        // Capturing has to start before the store is opened, and GoogleTest allows one stderr
        // capture at a time, so each is ended before the next begins.
        testing::internal::CaptureStderr();
        auto s = open(storage);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("\"quizzaro.settings\" in the test storage is damaged"), std::string::npos) << err;
        EXPECT_NE(err.find("quizzaro.settings.corrupt-1"), std::string::npos) << err;
        // The first newline must be the last character, which means exactly one line. Empty output
        // would pass as well, since npos equals 0 - 1 in size_t, so the two searches above are
        // what prove that a message came.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
        EXPECT_TRUE(s->entries().empty());
        EXPECT_EQ(s->keptAside(), "quizzaro.settings.corrupt-1");
        EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-1"), text);

        s->setInt("DayChange", 5);
        s->flush();
        EXPECT_EQ(open(storage)->getInt("DayChange"), 5);
        EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-1"), text);
    }
}

TEST(TextSettings, AnEarlierKeptValueIsNeverOverwritten)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    // With 1 and 2 taken, the copy has to go to the first free number, 3.
    storage->values["quizzaro.settings.corrupt-1"] = "first";
    storage->values["quizzaro.settings.corrupt-2"] = "second";
    storage->values[kKey] = "third";
    testing::internal::CaptureStderr();
    auto s = open(storage);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(s->keptAside(), "quizzaro.settings.corrupt-3");
    EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-1"), "first");
    EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-2"), "second");
    EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-3"), "third");
}

TEST(TextSettings, ADamagedValueThatCannotBeKeptAsideIsNotReplacedUntilItIs)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    storage->values[kKey] = "{broken";
    // While this holds a reason, writes are refused and the reason is quoted in the message.
    storage->refuseWrites = "the storage is full";
    testing::internal::CaptureStderr();
    auto s = open(storage);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("could not be kept aside (the storage is full)"), std::string::npos) << err;
    EXPECT_TRUE(s->keptAside().empty());

    s->setBool("VideoAdshow_1", true);
    testing::internal::CaptureStderr();
    // The damaged text is still the only copy, so this flush must hold back the new setting
    // instead of writing over it.
    s->flush();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(storage->values.at(kKey), "{broken");
    EXPECT_EQ(storage->values.size(), 1u);

    storage->refuseWrites.reset();
    testing::internal::CaptureStderr();
    // Nothing is set again before this flush: the earlier change must still be pending, and the
    // damaged text must be copied aside before the settings take its place.
    s->flush();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-1"), "{broken");
    EXPECT_TRUE(open(storage)->getBool("VideoAdshow_1"));
}

TEST(TextSettings, AWriteThatDoesNotLandKeepsTheStoredSettingsAndIsTriedAgain)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    auto s = open(storage);
    s->setInt("DayChange", 1);
    s->flush();
    const std::string before = storage->values.at(kKey);

    storage->refuseWrites = "QuotaExceededError";
    s->setInt("DayChange", 2);
    testing::internal::CaptureStderr();
    s->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot save \"quizzaro.settings\" in the test storage (QuotaExceededError)"), std::string::npos)
        << err;
    EXPECT_EQ(storage->values.at(kKey), before);
    EXPECT_EQ(s->getInt("DayChange"), 2);

    storage->refuseWrites.reset();
    // The value was not set a second time, so the failed flush must have left it marked as
    // unsaved.
    s->flush();
    EXPECT_EQ(open(storage)->getInt("DayChange"), 2);
}

}  // namespace

namespace {

TEST(TextSettings, ADamagedValueTooBigToCopyAsideGivesWayToTheSettingsSaidOnce)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    // The text is 61 characters, so two copies need at least 122 of the 100 allowed. Unlike a
    // storage that refuses every write, this one has room for the short settings in place of the
    // damaged text.
    storage->values[kKey] = "{" + std::string(60, '7');
    storage->capacity = 100;  // the value fits once, not twice
    // One capture spans the opening and both flushes, so the counts below also catch a message
    // repeated by the second flush.
    testing::internal::CaptureStderr();
    auto s = open(storage);
    s->setInt("DayChange", 4);
    s->flush();
    s->setInt("DayChange", 5);
    s->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("could not be kept aside ("), 1u) << err;
    EXPECT_EQ(count("gave way to the game's settings"), 1u) << err;
    EXPECT_EQ(count("\n"), 2u) << err;
    EXPECT_EQ(open(storage)->getInt("DayChange"), 5);
}

TEST(TextSettings, MessagesQuoteAShortExcerptOfAHugeValue)
{
    const std::string huge(1 << 20, '7');
    // Over a million digits land in turn in a number, in a key and where a key should start, so
    // each kind of complaint has to shorten what it quotes.
    for (const std::string& text : {"{\"DayChange\": 1" + huge + "x}", "{\"" + huge + "\": null}", "{" + huge}) {
        auto storage = std::make_shared<MemoryTextStorage>();
        storage->values[kKey] = text;
        testing::internal::CaptureStderr();
        open(storage);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_LT(err.size(), 600u) << err.substr(0, 600);
        EXPECT_NE(err.find("is damaged"), std::string::npos) << err.substr(0, 600);
    }
}

}  // namespace

// Two stores on one storage, as two tabs of the game on one local storage.
namespace {

TEST(TextSettings, AWriteLeavesWhatAnotherWriterChangedSinceAsItIs)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    auto first = open(storage);
    auto second = open(storage);
    // Afterwards both stores know both offers as true and have nothing unsaved, so each later
    // change belongs to one store alone.
    for (auto* s : {first.get(), second.get()}) {
        s->setBool("VideoAdshow_0", true);
        s->setBool("VideoAdshow_1", true);
        s->flush();
    }
    first->setBool("VideoAdshow_0", false);  // the offer used in the first
    first->flush();
    second->setBool("VideoAdshow_1", false);  // the second, knowing nothing of it yet
    // Only VideoAdshow_1 is this store's own change. Writing out its whole view would put
    // VideoAdshow_0 back to true.
    second->flush();
    auto after = open(storage);
    // The fallback is true, so a lost key fails here just as a restored one does.
    EXPECT_FALSE(after->getBool("VideoAdshow_0", true)) << "the second store undid the first one's write";
    EXPECT_FALSE(after->getBool("VideoAdshow_1", true));
    // No refresh was called on the second store, so its flush must have read the other change in.
    EXPECT_FALSE(second->getBool("VideoAdshow_0", true)) << "the second store did not take the first one's write in";
}

TEST(TextSettings, ARefreshTakesInAnotherWritersChangesButKeepsTheStoresOwnUnsavedOnes)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    auto first = open(storage);
    first->setInt("DayChange", 3);
    first->setBool("isVideoClosed", true);
    first->setString("Gone", "soon");
    first->flush();
    auto second = open(storage);
    second->setInt("DayChange", 4);  // not saved yet

    // The other writer changes two keys, adds one and drops one.
    storage->values[kKey] = engine::serializeSettings({{"DayChange", 9}, {"isVideoClosed", false}, {"New", 1}});
    second->refresh();
    EXPECT_FALSE(second->getBool("isVideoClosed", true));
    EXPECT_EQ(second->getInt("New"), 1);
    EXPECT_FALSE(second->getString("Gone")) << "a key the other writer removed stayed";
    EXPECT_EQ(second->getInt("DayChange"), 4) << "the store's own unsaved write was lost";
    second->flush();
    // Comparing the whole text also shows that "Gone" was not written back from this store's older
    // view.
    EXPECT_EQ(storage->values.at(kKey),
              engine::serializeSettings({{"DayChange", 4}, {"isVideoClosed", false}, {"New", 1}}));
}

TEST(TextSettings, AnotherWritersDamagedValueIsKeptAsideOnceAndTheStoresValuesStay)
{
    auto storage = std::make_shared<MemoryTextStorage>();
    auto s = open(storage);
    s->setInt("DayChange", 3);
    s->flush();
    storage->values[kKey] = "{damaged";
    testing::internal::CaptureStderr();
    s->refresh();
    // A second look must not make another copy or print the message again.
    s->refresh();
    s->flush();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(storage->values.at("quizzaro.settings.corrupt-1"), "{damaged");
    EXPECT_EQ(storage->values.count("quizzaro.settings.corrupt-2"), 0u) << "kept aside twice";
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "said once: " << err;
    EXPECT_NE(err.find("keeping the game's settings"), std::string::npos) << err;
    EXPECT_EQ(s->getInt("DayChange"), 3);
    // The store had no new change of its own, yet its values must be back in the storage in place
    // of the damaged text.
    EXPECT_EQ(open(storage)->getInt("DayChange"), 3);
}

}  // namespace
