// Cases that once went wrong only under the sanitizers; the sanitizer build watches them.
#include <gtest/gtest.h>

#include "util/TextUtils.h"

using namespace veltrano;

// The byte length of an empty text searched the null data of an empty array with memchr.
TEST(UtilSanitizerRegression, AnsiByteLengthOfEmptyText) {
  EXPECT_EQ(AnsiByteLength(u""), 0);
  EXPECT_EQ(AnsiByteLength(u"a"), 1);
}
