// The dump reader's exception: written to standard error once, when it is
// made, and not caught by a handler for std::exception.

#include "trelkin-1.5/src/ParseError.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Which handler of a chain with std::exception first and ParseError second
// catches the exception, and the text it gets.
std::string caughtBy(const char* message, std::string& text) {
    try {
        try {
            throw trelkin::ParseError(message);
        } catch (const std::exception& e) {
            text = e.what();
            return "std::exception";
        }
    } catch (const trelkin::ParseError& e) {
        text = e.what();
        return "ParseError";
    }
    return "nothing";
}

TEST(ParseErrorTest, EscapesStdExceptionHandlersAndIsWrittenOnceWhenMade) {
    const char* const message = "[ERROR] Unexpected element in the dump";
    std::string text;
    testing::internal::CaptureStderr();
    const std::string handler = caughtBy(message, text);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(handler, "ParseError");
    EXPECT_EQ(text, message);
    EXPECT_EQ(written, std::string(message) + "\n");
}

TEST(ParseErrorTest, CopiesShareTheMessageAndWriteNothing) {
    const char* const message = "[ERROR] Missing attribute";
    testing::internal::CaptureStderr();
    const trelkin::ParseError original(message);
    const trelkin::ParseError copy(original);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, std::string(message) + "\n");
    EXPECT_EQ(copy.what(), message);
}

TEST(ParseErrorTest, ComposedMessageOutlivesItsSourceAndTheOriginal) {
    testing::internal::CaptureStderr();
    std::unique_ptr<trelkin::ParseError> copy;
    {
        std::string text = "[ERROR] Node \"n7\" is unknown";
        const trelkin::ParseError original(text);
        copy = std::make_unique<trelkin::ParseError>(original);
        text.assign(text.size(), 'x');
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "[ERROR] Node \"n7\" is unknown\n");
    EXPECT_STREQ(copy->what(), "[ERROR] Node \"n7\" is unknown");
}

}  // namespace
