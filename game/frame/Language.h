#pragma once
// The language every text of the game is shown and said in: English or
// Hindi. The player switches it on the main menu; the choice is kept in the
// settings entry "Language" ("en" or "hi"), written only when the player
// switches. Main thread only.

#include <optional>
#include <string>
#include <string_view>

enum class Language { English, Hindi };

// The language in force now.
Language currentLanguage();
// Sets the language in force without storing anything.
void setCurrentLanguage(Language language);

// Decides the language at launch: a host's override (the headless
// `--language`) first, then the stored entry, then the device's language as
// the Java part tells it (the first the game has), else English. An entry that names no language is
// reported once by name and left as it is; English is used.
void chooseLanguageAtLaunch();
// A host's override for every launch that follows (nothing: none).
void setLanguageOverride(std::optional<Language> language);

// The player's switch: the other language, in force at once and stored.
void switchLanguage();

// "en" or "hi", the stored form.
std::string_view languageCode(Language language);
// The language a stored code or a platform's language tag names:
// "hi", "hi-IN", "hi_IN", "hi_IN.UTF-8" and "hi@..." are Hindi, "en..." English.
std::optional<Language> languageFromTag(std::string_view tag);

// The font of translated texts in the language in force.
const char* textFont();
// The height a text box needs in the language in force, for one that fits
// Latin text `latinHeight` high: Devanagari's lines are 1.3 times as tall
// (vowel signs above the headline and below the letters).
float textBoxHeight(float latinHeight);
// The image of a button or panel with words drawn on it, in the language in
// force: "EP_Yes.png" in English, "EP_Yes_hi.png" in Hindi.
std::string wordedImage(std::string_view file);
