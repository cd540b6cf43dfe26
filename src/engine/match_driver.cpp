// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/match_driver.h"

#include "engine/match_record.h"

namespace travolinde {

namespace {

// Judges each letter offered to a match, plays the legal ones and writes the resulting state as
// JSON. take and resume do their own checks and then share play, which updates the match, the
// order string and the last outcome together. The checks therefore have to come before play, which
// makes none. freeMetres, result and stateJson read that state without changing it.
void appendSide(std::string& json, const SidePlay& side)
{
    json += "{\"total\":" + std::to_string(side.total) + ",\"path\":\"";
    // Places not yet filled hold no letter and are skipped, so the JSON path is as long as the
    // number of letters taken.
    for (const char letter : side.path)
        if (letterIndex(letter) >= 0)
            json += letter;
    json += "\"}";
}

// `,"name":"text"`, or `,"name":null` for no text. The texts are the engine's own words and
// letters: nothing to escape.
void appendText(std::string& json, const char* name, const char* text)
{
    json += ",\"";
    json += name;
    json += "\":";
    if (!text) {
        json += "null";
        return;
    }
    json += '"';
    json += text;
    json += '"';
}

} // namespace

const char* seatName(Seat seat)
{
    switch (seat) {
    case Seat::Person:
        return "person";
    case Seat::Computer:
        return "computer";
    case Seat::Server:
        break;
    }
    return "server";
}

const char* verdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Taken:
        return "taken";
    case Verdict::NotALetter:
        return "bad_letter";
    case Verdict::AlreadyUsed:
        return "letter_taken";
    case Verdict::NotYourTurn:
        return "not_your_turn";
    case Verdict::MatchOver:
        return "match_over";
    case Verdict::NoMatch:
        return "no_match";
    case Verdict::NoReplay:
        break;
    }
    return "no_replay";
}

// A match already under way is accepted: its order is rebuilt from the two paths, while last_
// stays empty until this driver plays a letter itself.
MatchDriver::MatchDriver(const Match& match, Seats seats, std::optional<DealCode> code)
    : match_(match)
    , seats_(seats)
    , code_(code)
    , begun_(true)
    , order_(lettersInOrder(match))
{
}

Outcome MatchDriver::take(Seat from, int letter, std::optional<Side> side)
{
    Outcome refused;
    refused.side = match_.opener;
    // A default Outcome already carries NoMatch, so it can be returned as it is.
    if (!begun_)
        return refused;
    const NextMove asked = next();
    // The first failing test names the refusal, so order matters: a bad index after the end is
    // NotALetter, not MatchOver. The range test also keeps isLegal from being asked about an index
    // outside the alphabet.
    refused.verdict = letter < 0 || letter >= kLetters                   ? Verdict::NotALetter
        : asked.ended                                                    ? Verdict::MatchOver
        : seats_.of(asked.side) != from || (side && *side != asked.side) ? Verdict::NotYourTurn
        : !isLegal(match_, letter)                                       ? Verdict::AlreadyUsed
                                                                         : Verdict::Taken;
    if (refused.verdict != Verdict::Taken)
        return refused;
    return play(letter);
}

Outcome MatchDriver::takeWritten(Seat from, char letter, std::optional<Side> side)
{
    return take(from, letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1, side);
}

Outcome MatchDriver::play(int letter)
{
    Outcome taken;
    taken.verdict = Verdict::Taken;
    taken.letter = letter;
    // The mover and the cost are read before playLetter moves the match on; afterwards they would
    // no longer describe this letter.
    taken.side = match_.position.mover;
    taken.metres = match_.position.cost(letter);
    taken.played = 1;
    playLetter(match_, letter);
    order_ += upperLetter(letter);
    last_ = taken;
    return taken;
}

Outcome MatchDriver::resume(std::string_view letters)
{
    Outcome refused;
    refused.side = match_.opener;
    if (!begun_)
        return refused;
    refused.verdict = Verdict::NoReplay;
    // With ABC already taken, ABCD leaves D to play, while AB is refused because it is shorter
    // than the order so far.
    if (!letters.starts_with(order_))
        return refused;
    // Played on a copy: a resume that breaks off leaves nothing behind.
    MatchDriver replayed = *this;
    Outcome outcome;
    // When the letters equal the order so far, the loop does not run and this is the answer:
    // Taken, with letter -1 and played 0.
    outcome.verdict = Verdict::Taken;
    outcome.side = match_.opener;
    for (std::size_t k = order_.size(); k < letters.size(); ++k) {
        const char written = letters[k];
        const int letter = written >= 'A' && written <= 'Z' ? written - 'A' : -1;
        // Both tests ask the copy, which has advanced with each letter, so a repeated letter is
        // caught even when both occurrences are new in this resume.
        if (replayed.ended() || !isLegal(replayed.match_, letter))
            return refused;
        // play returns a fresh outcome with played set to 1, so the running count is saved first
        // and put back one higher: after three letters it is 3.
        const int played = outcome.played;
        outcome = replayed.play(letter);
        outcome.played = played + 1;
    }
    *this = std::move(replayed);
    return outcome;
}

std::array<std::optional<int>, kLetters> MatchDriver::freeMetres() const
{
    std::array<std::optional<int>, kLetters> metres {};
    if (!begun_ || ended())
        return metres;
    // Taken letters keep their empty entry, which stays distinct from a cost of 0.
    for (int i = 0; i < kLetters; ++i)
        if (match_.isFree(i))
            metres[static_cast<std::size_t>(i)] = match_.position.cost(i);
    return metres;
}

std::optional<Result> MatchDriver::result() const
{
    if (!ended())
        return std::nullopt;
    return matchResult(match_);
}

std::string MatchDriver::stateJson() const
{
    std::string json = "{\"begun\":";
    json += begun_ ? "true" : "false";
    json += ",\"level\":" + std::to_string(match_.level);
    json += ",\"opener\":\"";
    json += sideName(match_.opener);
    json += "\",\"turn\":" + std::to_string(match_.turn);
    json += ",\"player\":";
    appendSide(json, match_.player());
    json += ",\"computer\":";
    appendSide(json, match_.computer());
    json += ",\"letters\":[";
    for (int i = 0; i < kLetters; ++i) {
        const Cell cell = letterCell(match_, i);
        json += i == 0 ? "[" : ",[";
        json += std::to_string(cell.row) + "," + std::to_string(cell.col)
            + (match_.isFree(i) ? ",1]" : ",0]");
    }
    json += "]";
    const NextMove asked = next();
    // A driver without a match also gives null here, since a default match would otherwise name a
    // side to move.
    if (!begun_ || asked.ended) {
        json += ",\"next\":null";
    } else {
        json += ",\"next\":{\"side\":\"";
        json += sideName(asked.side);
        json += asked.opening ? "\",\"opening\":true}" : "\",\"opening\":false}";
    }
    const std::optional<Result> over = result();
    // resultName turns an empty result into "abandoned", so a match under way passes a null
    // pointer instead and is written as null.
    appendText(json, "result", over ? resultName(over) : nullptr);
    json += ",\"code\":";
    json += code_ ? std::to_string(*code_) : std::string("null");
    // The pointer is used only during this call, so a string returned by value outlives its use.
    appendText(json, "codeText", code_ ? codeText(*code_).c_str() : nullptr);
    appendText(json, "order", order_.c_str());
    json += ",\"free\":[";
    const auto metres = freeMetres();
    for (int i = 0; i < kLetters; ++i) {
        if (i > 0)
            json += ",";
        const auto& cost = metres[static_cast<std::size_t>(i)];
        json += cost ? std::to_string(*cost) : std::string("null");
    }
    json += "],\"seats\":{\"player\":\"";
    json += seatName(seats_.player);
    json += "\",\"computer\":\"";
    json += seatName(seats_.computer);
    json += "\"},\"last\":";
    if (last_) {
        json += "{\"side\":\"";
        json += sideName(last_->side);
        json += "\",\"letter\":\"";
        json += upperLetter(last_->letter);
        json += "\",\"metres\":" + std::to_string(last_->metres) + "}";
    } else {
        json += "null";
    }
    return json + "}";
}

} // namespace travolinde
