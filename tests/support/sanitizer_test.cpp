// In a sanitizer build every report must end the program, so that the test
// around a fault fails instead of passing with the report in its output.

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SanitizerReport, UndefinedBehaviourEndsTheProgram) {
  volatile int big = INT_MAX;
  EXPECT_DEATH(
      {
        volatile int sum = big + 1;
        (void)sum;
      },
      "runtime error: signed integer overflow");
}

TEST(SanitizerReport, AccessOutsideAnAllocationEndsTheProgram) {
  volatile int past = 2;
  EXPECT_DEATH(
      {
        int* two = new int[2]();
        volatile int read = two[past];
        (void)read;
        delete[] two;
      },
      "heap-buffer-overflow");
}

}  // namespace
