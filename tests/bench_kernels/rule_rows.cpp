/*
 * Picks the rows of the bench's kernel table that parameterized tests run over, and makes each
 * row's name fit for a test name.
 */
#include "rule_rows.h"

#include <cctype>
#include <cstring>

std::vector<const BlendKernel*> RuleRows(const char* instructionSet)
{
    std::vector<const BlendKernel*> rows;
    for (const BlendKernel& kernel : BlendKernels())
        if (kernel.blend != nullptr &&
            (instructionSet == nullptr || std::strcmp(kernel.instructionSet, instructionSet) == 0))
            rows.push_back(&kernel);
    return rows;
}

std::string RowTestName(const testing::TestParamInfo<const BlendKernel*>& info)
{
    std::string name = info.param->name;
    // isalnum is undefined for a negative char, hence the cast.
    for (char& c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) == 0)
            c = '_';
    return name;
}
