// Every row of the kernel table that claims the program's rule, held to what the kernel's own
// tests hold it to (tests/overlay/blend_rule_checks.h): the rule stated plainly over all
// (s, d, a) triples in every channel, rows of every width from 1 to 33 and round 64 and 128
// inside a wider destination, the refusals, and x87 arithmetic after the MMX rows. Alpha 0
// leaving the destination pixel bit for bit as it was is part of each expectation.

#include <gtest/gtest.h>

#include "blend_rule_checks.h"
#include "rule_rows.h"

namespace {

class RuleRow : public testing::TestWithParam<const BlendKernel*> {
protected:
    void SetUp() override { SKIP_UNLESS_RUNNABLE(GetParam()); }
    BlendFunction Blend() const { return GetParam()->blend; }
};

TEST_P(RuleRow, MatchesTheRuleForEveryTripleInEveryChannel)
{
    ExpectEveryTripleInEveryChannel(Blend());
}

TEST_P(RuleRow, BlendsOnlyTheSourcesPartOfAWiderDestination)
{
    ExpectOnlyTheSourcesPartOfAWiderDestinationChanges(Blend());
}

TEST_P(RuleRow, RefusesASourceThatDoesNotFitOrIsEmpty)
{
    ExpectRefusesASourceThatDoesNotFitOrIsEmpty(Blend());
}

class MmxRuleRow : public RuleRow {};

TEST_P(MmxRuleRow, LeavesX87ArithmeticWorking)
{
    ExpectX87ArithmeticWorksAfter(Blend());
}

INSTANTIATE_TEST_SUITE_P(BenchKernels, RuleRow, testing::ValuesIn(RuleRows()), RowTestName);
INSTANTIATE_TEST_SUITE_P(BenchKernels, MmxRuleRow, testing::ValuesIn(RuleRows("MMX")), RowTestName);

}  // namespace
