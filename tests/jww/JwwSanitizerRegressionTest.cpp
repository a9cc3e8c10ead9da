// Inputs that fuzzing found to go wrong under the sanitizers, kept as small cases. They
// pass in any build; the sanitizer build (make test-asan) is what watches them.
#include <gtest/gtest.h>

#include "JwwDrawingBytes.h"
#include "TestKit.h"
#include "jww/JwwUnit.h"

using namespace veltrano;
using namespace veltrano::testkit;

// Block numbers were once taken by reference out of the packed definition record, a
// misaligned reference; the first real drawing with block definitions showed it.
TEST(JwwSanitizerRegression, BlockNumbersOfPackedDefinitions) {
  TTempDir dir;
  for (const std::int32_t v : {230, 420, 700}) {
    SCOPED_TRACE(v);
    WriteFileBytes(dir.NativeFile("in.jww"), SmallDrawing(v));
    TJwwData jww;
    ASSERT_TRUE(jww.FileIn(dir.File(u"in.jww"))) << jww.LastError();
    ASSERT_EQ(jww.EntBlockDef.size(), 1u);
    EXPECT_TRUE(jww.EntBlockDef[0].ref_flag);
    ASSERT_TRUE(jww.FileOut(dir.File(u"out.jww"), v)) << jww.LastError();
    TJwwData again;
    ASSERT_TRUE(again.FileIn(dir.File(u"out.jww")));
    EXPECT_EQ(again.EntBlockDef.size(), 1u);
  }
}
