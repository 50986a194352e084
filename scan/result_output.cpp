#include "scan/result_output.hpp"

namespace tallyvox::scan {

// The status texts, the list and the printed report come with the result
// output; until then the scan only counts.
void ResultOutput::startReport() {}
void ResultOutput::noteLineRead() {}
void ResultOutput::putEntry(const AnswerRecord&) {}

}  // namespace tallyvox::scan
