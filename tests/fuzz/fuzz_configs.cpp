// Both configuration readers on arbitrary text: chaos_model.config and exception_skill.config.
// A bad line is refused with a message; anything else that goes wrong is a finding.
#include <exception>

#include "randomizers/model.h"
#include "randomizers/tech_exceptions.h"
#include "support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto text = fuzz::as_text(data, size);
    try {
        const auto ranges = get_chaos_model(fuzz::scratch_file("chaos_model.config", text));
        fuzz::check(ranges.size() <= size, "no more ranges than lines");
    } catch (const std::exception& refused) {
        fuzz::check(*refused.what() != '\0', "a chaos_model.config refusal says why");
    }
    try {
        const auto file = fuzz::scratch_file("exception_skill.config", text);
        const Exception_skill_set ids = get_exception_skill_set(file);
        fuzz::check(ids == get_exception_skill_set2(file), "both readings of the list agree");
    } catch (const std::exception& refused) {
        fuzz::check(*refused.what() != '\0', "an exception_skill.config refusal says why");
    }
    return 0;
}
