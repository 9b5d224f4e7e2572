// Taking lines from standard input: line ends, bounded reads, over-long lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "search/tokens.h"
#include "search/input.h"
#include "piped_input.h"

namespace {

// Every line GetInputLine gives while waiting, up to the end of input.
std::vector<std::string> AllLines() {
  static char line[INPUT_BUFFER_SIZE];
  std::vector<std::string> lines;
  while (GetInputLine(1, line) == 1) lines.push_back(line);
  return lines;
}

TEST(InputTest, LineEnds) {
  PipedInput input("isready\r\ngo\r\r\n\n\xff\x01 x\nlast line without end");
  std::vector<std::string> expected = {"isready ", "go \r", "", "\xff\x01 x"};
  EXPECT_EQ(AllLines(), expected);
}

TEST(InputTest, NulBytesBecomeBlanks) {
  PipedInput input(std::string("is\0ready\n", 9));
  EXPECT_EQ(AllLines(), std::vector<std::string>{"is ready"});
}

// A line longer than the engine takes is refused whole with one message (it
// is never carried out in part); the lines around it are taken as they came.
TEST(InputTest, OverLongLinesAreRefusedWhole) {
  const int longest = INPUT_LINE_LIMIT;
  const std::string refused = "Line too long (more than " + std::to_string(INPUT_LINE_LIMIT) + " characters), ignored: ";
  struct {
    std::string data;
    std::vector<std::string> lines;
    int messages;
  } cases[] = {
      {std::string(longest + 9000, 'a') + "\nisready\n", {"isready"}, 1},
      {std::string(longest, 'b') + "\nok\n", {std::string(longest, 'b'), "ok"}, 0},
      {std::string(longest - 1, 'b') + "\r\nok\n", {std::string(longest - 1, 'b') + " ", "ok"}, 0},
      {std::string(longest + 1, 'c') + "\nok\n", {"ok"}, 1},
      {std::string(3 * longest, ' ') + "quit\nok\n", {"ok"}, 1},
      {"one\n" + std::string(longest + 1, 'd') + "\ntwo\n" + std::string(longest + 5, 'e') + "\n",
       {"one", "two"}, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.data.size());
    PipedInput input(c.data);
    testing::internal::CaptureStdout();
    std::vector<std::string> lines = AllLines();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); i++) EXPECT_TRUE(lines[i] == c.lines[i]) << "line " << i;
    int messages = 0;
    for (size_t at = printed.find(refused); at != std::string::npos; at = printed.find(refused, at + 1)) messages++;
    EXPECT_EQ(messages, c.messages) << printed.substr(0, 200);
  }
}

TEST(InputTest, WithoutWaitingAPartialLineIsNoLine) {
  PipedInput input("");  // at its end at once: a read brings nothing
  static char line[INPUT_BUFFER_SIZE];
  strcpy(InputBuffer, "stop");
  EXPECT_EQ(GetInputLine(0, line), 0);  // nothing to read on a pipe that is not ready
  strcat(InputBuffer, "\nisready\n");
  EXPECT_EQ(GetInputLine(0, line), 1);
  EXPECT_STREQ(line, "stop");
  EXPECT_STREQ(InputBuffer, "isready\n");
  EXPECT_EQ(InputAvailable(), 1);  // a buffered line counts as input waiting
  InputBuffer[0] = 0;
}

}  // namespace
