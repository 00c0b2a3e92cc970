// The first bytes of a picture on a pipe, read once before the run for a
// look at its headers, and handed to the load in the run together with the
// rest of the pipe, so that the look uses up nothing.
#pragma once

#include <cstddef>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "opened_file.h"

namespace pixelvane {

// As much of the start of a picture as any reader's headers take.
inline constexpr std::size_t kStreamHeadBytes = 4096;

class StreamHead {
 public:
  // Reads the first kStreamHeadBytes of `stream` (all of it when it is
  // shorter), and keeps the stream for the rest.
  explicit StreamHead(OpenedFile stream);
  // The same for a stream that outlives this, standard input for one.
  explicit StreamHead(std::istream& stream);

  // The bytes read.
  const std::string& head() const { return head_; }

  // The whole stream from its start: the head, then the rest. Only once.
  std::istream& whole() { return whole_; }

 private:
  class Joined final : public std::streambuf {
   public:
    Joined(std::string& head, std::istream& rest) : head_(head), rest_(rest) {}

   protected:
    int_type underflow() override;
    std::streamsize xsgetn(char* data, std::streamsize count) override;

   private:
    std::string& head_;
    std::istream& rest_;
    bool headGiven_ = false;
    // The rest of the stream as it is read after the head, a block at a
    // time, so that a reader that skips bytes one by one skips them fast.
    std::vector<char> block_;
  };

  void readHead();

  OpenedFile stream_;  // when the stream is kept; closed otherwise
  std::istream& rest_;
  std::string head_;
  Joined joined_;
  std::istream whole_;
};

}  // namespace pixelvane
