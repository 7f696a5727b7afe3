#include <gtest/gtest.h>
#include <windows.h>
TEST(Smoke, GdiWorks) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetACP(), 932u);
    DeleteDC(dc);
}
