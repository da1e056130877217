/*
 * Looks up the game's texts in a compile-time table with one row per entry, indexed directly by
 * the enumerator's value. Every lookup goes through twins(), and tr() then picks the side for the
 * language in force at that moment. The slot-filling tr() starts from that same pattern and copies
 * it with the values put in. Text already fetched does not follow a later language switch, so a
 * screen has to ask again.
 */
#include "game/frame/Texts.h"

#include <array>
#include <cstddef>

#include "game/frame/Language.h"

namespace {

// One row of the table. The columns follow the language in force, not the script of the text:
// LanguageSwitch holds Hindi words under english, so that the notice is written in the language it
// leads to.
struct Twin {
    Text text;
    const char* english;
    const char* hindi;
};

// In the order of the enumeration (checked below).
constexpr std::array kTexts = {
    Twin{Text::LanguageSwitch, "हिन्दी में खेलें", "Play in English"},
    Twin{Text::Play, "Play", "खेलें"},
    Twin{Text::SoundOnOff, "Sound on/off", "आवाज़ चालू/बंद"},
    Twin{Text::SoundOn, "Sound on", "आवाज़ चालू"},
    Twin{Text::SoundOff, "Sound off", "आवाज़ बंद"},
    Twin{Text::SaidMainMenu, "Main menu", "मुख्य मेन्यू"},
    Twin{Text::ExitTitle, "Alert", "सूचना"},
    Twin{Text::ExitMessage, "Are you sure you want exit?", "क्या आप सचमुच खेल से बाहर जाना चाहते हैं?"},
    Twin{Text::ExitNo, "NO", "नहीं"},
    Twin{Text::ExitYes, "YES", "हाँ"},
    Twin{Text::Loading, "Loading...", "लोड हो रहा है..."},
    Twin{Text::SaidLoading, "Loading", "लोड हो रहा है"},
    Twin{Text::Quit, "Quit", "खेल छोड़ें"},
    Twin{Text::PrizeList, "Prize list", "इनाम सूची"},
    Twin{Text::ClosePrizeList, "Close prize list", "इनाम सूची बंद करें"},
    Twin{Text::AudiencePoll, "Audience poll", "दर्शकों की राय"},
    Twin{Text::PhoneAFriend, "Phone a friend", "दोस्त को फ़ोन"},
    Twin{Text::FiftyFifty, "50:50", "50:50"},
    Twin{Text::SaidQuestion, "Question {}, for {} rupees: {}", "प्रश्न {}, {} रुपये के लिए: {}"},
    Twin{Text::SaidOption, " {}: {}.", " {}: {}।"},
    Twin{Text::SaidLockedIn, "Locked in: {}: {}", "उत्तर पक्का: {}: {}"},
    Twin{Text::SaidRightAnswer, "Right answer! You have won {} rupees.", "सही उत्तर! आप {} रुपये जीत गए हैं।"},
    Twin{Text::SaidWrongAnswer, "Wrong answer. The right answer is {}.", "गलत उत्तर। सही उत्तर है {}।"},
    Twin{Text::SaidSecondsLeft, "{} seconds left", "{} सेकंड बाकी"},
    Twin{Text::SaidFiftyFifty, "50:50: two wrong answers are gone; left are {} and {}.",
         "50:50: दो गलत उत्तर हट गए; बचे हैं {} और {}।"},
    Twin{Text::UsedOffer, "used, a video gives it back", "इस्तेमाल हो चुकी, वीडियो देखकर फिर पाएँ"},
    Twin{Text::QuitQuestion, "Are you sure you want to quit the game.", "क्या आप सचमुच खेल छोड़ना चाहते हैं?"},
    Twin{Text::Yes, "Yes", "हाँ"},
    Twin{Text::No, "No", "नहीं"},
    Twin{Text::RightAnswerIs, "Right answer is : {}", "सही उत्तर है : {}"},
    Twin{Text::YouWon, "You Won(INR) : {}", "आपकी जीत : ₹{}"},
    Twin{Text::WrongAnswer, "Oops! It was Wrong Ans. Better luck next time.",
         "अरे! उत्तर गलत था। अगली बार के लिए शुभकामनाएँ।"},
    Twin{Text::TimeOver, "Oops! Time is Over.", "अरे! समय समाप्त हो गया।"},
    Twin{Text::TopPrize, "You Won(INR) : 7,00,00,000", "आपकी जीत : ₹7,00,00,000"},
    Twin{Text::Home, "Home", "मुख्य मेन्यू"},
    Twin{Text::Close, "Close", "बंद करें"},
    Twin{Text::SaidPoll, "Audience poll:", "दर्शकों की राय:"},
    Twin{Text::SaidPollShare, " {} {} per cent{}", " {} {} प्रतिशत{}"},
    Twin{Text::SaidFriendSays, "Phone a friend: your friend says the answer is {}.",
         "दोस्त को फ़ोन: आपके दोस्त के अनुसार सही उत्तर {} है।"},
};

// Compares each row's own enumerator with its position. Were Play and SoundOnOff swapped, row 1
// would carry the value 2 and the build would stop, instead of the game showing the wrong text.
constexpr bool inOrder()
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (static_cast<std::size_t>(kTexts[i].text) != i) return false;
    }
    return true;
}
static_assert(inOrder(), "every text in the order of its enumerator");

}  // namespace

std::pair<const char*, const char*> twins(Text text)
{
    const auto i = static_cast<std::size_t>(text);
    // A value past the table yields two empty strings, so callers never get a null pointer.
    if (i >= kTexts.size()) return {"", ""};
    return {kTexts[i].english, kTexts[i].hindi};
}

const char* tr(Text text)
{
    const auto [english, hindi] = twins(text);
    return currentLanguage() == Language::Hindi ? hindi : english;
}

// Fills the slots from left to right: SaidOption with "A" and "Delhi" turns " {}: {}." into " A:
// Delhi.". With too few values the remaining "{}" stay as they are; surplus values are ignored.
std::string tr(Text text, std::initializer_list<std::string_view> values)
{
    // The view stays valid because tr() returns a string literal.
    const std::string_view pattern = tr(text);
    std::string out;
    out.reserve(pattern.size() + 64);
    auto value = values.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // At the last character compare sees one byte only, so it neither matches nor reads past
        // the end. Values are appended without being scanned, so a "{}" inside one is kept as
        // text.
        if (pattern.compare(i, 2, "{}") == 0 && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            // Copying byte by byte keeps the Devanagari intact, since no byte of a multi-byte
            // UTF-8 character equals a brace.
            out += pattern[i];
        }
    }
    return out;
}
