#pragma once
// Every text the game shows a player or says to a screen reader, in both
// languages. A "{}" in a text is a slot for a value (a number, a prize, an
// option); both languages have the same slots for the same values in the
// same order.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

enum class Text {
    // Main menu
    LanguageSwitch,  // the notice that switches to the other language
    Play,
    SoundOnOff,
    SoundOn,
    SoundOff,
    SaidMainMenu,  // the screen's arrival
    ExitTitle,
    ExitMessage,
    ExitNo,
    ExitYes,
    // Loading screen
    Loading,
    SaidLoading,  // the screen's arrival
    // Play screen
    Quit,
    PrizeList,
    ClosePrizeList,
    AudiencePoll,
    PhoneAFriend,
    FiftyFifty,
    SaidQuestion,     // {} question number, {} prize, {} question
    SaidOption,       // {} letter, {} option
    SaidLockedIn,     // {} letter, {} option
    SaidRightAnswer,  // {} prize
    SaidWrongAnswer,  // {} the right option, with its letter
    SaidSecondsLeft,  // {}
    SaidFiftyFifty,   // {} and {}: the two options left, each with its letter
    UsedOffer,        // a used lifeline's state while a video would give it back
    // Quit popup
    QuitQuestion,
    Yes,
    No,
    // End-of-game popup
    RightAnswerIs,  // {} the right option
    YouWon,         // {} the amount
    WrongAnswer,
    TimeOver,
    TopPrize,
    Home,
    // Lifeline popups
    Close,
    SaidPoll,         // the heading before the shares
    SaidPollShare,    // {} letter, {} share, {} "," or "."
    SaidFriendSays,   // {} letter
};

// The text in the language in force.
const char* tr(Text text);
// The same with its slots filled, in order.
std::string tr(Text text, std::initializer_list<std::string_view> values);
// Both twins of a text, for checks: English first.
std::pair<const char*, const char*> twins(Text text);
