#ifndef KELVANE_TESTS_STREAM_CAPTURE_H
#define KELVANE_TESTS_STREAM_CAPTURE_H

#include <ostream>
#include <sstream>
#include <string>

// Redirects a standard stream (std::cout, std::cerr) into a string while it lives.
class StreamCapture {
  public:
    explicit StreamCapture(std::ostream& stream) : stream(stream), saved(stream.rdbuf()) {
        stream.rdbuf(captured.rdbuf());
    }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    ~StreamCapture() { stream.rdbuf(saved); }

    std::string text() const { return captured.str(); }

  private:
    std::ostream& stream;
    std::streambuf* saved;
    std::ostringstream captured;
};

#endif
