// How the game's script engine reads the value of a data line, modelled for
// checking scripts without the game: "[ ... ]" is a string taken as it
// stands, and "(concat a b ...)" runs concat, which joins its arguments with
// spaces, so the values are those of its arguments in order. The engine
// keeps a bracketed string's length in 24 bits, and hands a command at most
// 25 arguments, dropping the rest without a word; the model records both.
// The text comes in pieces, so a script of hundreds of megabytes is read
// without holding it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pixelvane {

class EngineModel {
 public:
  static constexpr std::size_t kMaxArguments = 25;
  static constexpr std::size_t kMaxBlockLength = 16777215;

  struct Reading {
    std::uint64_t values = 0;                 // values the game gets
    std::uint64_t dropped = 0;                // values in arguments past a command's 25th
    std::array<std::uint64_t, 256> counts{};  // the values the game gets, by value
    std::vector<std::uint8_t> kept;           // the same in order, when asked for
    std::vector<std::uint64_t> blockValues;   // the values in each block, kept or not
    std::size_t mostArguments = 0;            // the most arguments any concat has
    std::size_t longestBlock = 0;             // the longest content between "[" and "]"
    std::string problem;  // the first text that is not a data line's value; empty when none
  };

  // With `keepValues`, the values the game gets are kept in order too.
  explicit EngineModel(bool keepValues) : keepValues_(keepValues) {}

  // Reads the next piece of the text after "imgdata = ".
  void feed(std::string_view text) {
    for (std::size_t at = 0; at < text.size() && reading_.problem.empty(); ++at) {
      const char c = text[at];
      switch (state_) {
        case State::Block:
          readBlock(c);
          break;
        case State::Command:
          readCommand(c);
          break;
        case State::Between:
          readBetween(c);
          break;
      }
    }
  }

  // Ends the text and gives what was read.
  const Reading& finish() {
    if (!reading_.problem.empty()) return reading_;
    if (state_ == State::Block) {
      fail("the text ends inside a block");
    } else if (state_ == State::Command || !concats_.empty()) {
      fail("the text ends inside a concat");
    } else if (!done_) {
      fail("no value");
    }
    return reading_;
  }

 private:
  enum class State { Between, Command, Block };

  struct Concat {
    std::size_t arguments = 0;
    bool kept = true;  // whether the game gets this concat's result
  };

  void fail(const std::string& problem) {
    if (reading_.problem.empty()) reading_.problem = problem;
  }

  // An item starts: one more argument of the concat around it. Returns
  // whether the game gets it.
  bool startItem() {
    if (concats_.empty()) {
      if (done_) fail("more than one value");
      return true;
    }
    Concat& around = concats_.back();
    ++around.arguments;
    reading_.mostArguments = std::max(reading_.mostArguments, around.arguments);
    return around.kept && around.arguments <= kMaxArguments;
  }

  void endItem() {
    if (concats_.empty()) done_ = true;
  }

  void readBetween(char c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') return;
    if (c == '[') {
      blockKept_ = startItem();
      blockLength_ = 0;
      blockValues_ = 0;
      digits_ = 0;
      state_ = State::Block;
    } else if (c == '(') {
      concats_.push_back({0, startItem()});
      command_.clear();
      state_ = State::Command;
    } else if (c == ')' && !concats_.empty()) {
      concats_.pop_back();
      endItem();
    } else {
      fail(std::string("unexpected '") + c + "'");
    }
  }

  void readCommand(char c) {
    if (c != ' ' && c != ')') {
      if (command_.size() < 16) command_ += c;
      return;
    }
    if (command_ != "concat") return fail("the command '" + command_ + "' is not concat");
    state_ = State::Between;
    if (c == ')') readBetween(c);
  }

  void readBlock(char c) {
    if (c == ']') {
      endValue();
      reading_.blockValues.push_back(blockValues_);
      reading_.longestBlock = std::max(reading_.longestBlock, blockLength_);
      state_ = State::Between;
      endItem();
      return;
    }
    ++blockLength_;
    if (c >= '0' && c <= '9') {
      if (digits_ < 4) value_ = value_ * 10 + static_cast<unsigned>(c - '0');
      ++digits_;
    } else if (c == ' ') {
      endValue();
    } else {
      fail(std::string("'") + c + "' in a block");
    }
  }

  void endValue() {
    if (digits_ == 0) return;
    if (digits_ > 3 || value_ > 255) fail("a value past 255");
    ++blockValues_;
    if (blockKept_) {
      ++reading_.values;
      ++reading_.counts[value_ & 255u];
      if (keepValues_) reading_.kept.push_back(static_cast<std::uint8_t>(value_));
    } else {
      ++reading_.dropped;
    }
    digits_ = 0;
    value_ = 0;
  }

  bool keepValues_;
  Reading reading_;
  State state_ = State::Between;
  std::vector<Concat> concats_;
  std::string command_;
  bool done_ = false;  // the one value is complete
  bool blockKept_ = true;
  std::size_t blockLength_ = 0;
  std::uint64_t blockValues_ = 0;
  unsigned digits_ = 0;
  unsigned value_ = 0;
};

// The text after "imgdata = " in a whole script; empty when there is none.
inline std::string_view dataLineValue(std::string_view script) {
  constexpr std::string_view kName = "imgdata = ";
  const std::size_t line = script.find(kName);
  return line == std::string_view::npos ? std::string_view{} : script.substr(line + kName.size());
}

}  // namespace pixelvane
