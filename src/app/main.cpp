#include "app/KvApplication.h"
#include "app/ProgramOptions.h"

int main(int argc, char** argv) {
    // Help, version and a missing display are answered before any window system is touched.
    if (const auto code = kv::AnswerBeforeStart(argc, argv)) return *code;
    kv::KvApplication app(argc, argv);
    if (const auto code = kv::RefuseLeftOverArguments(app.arguments())) return *code;
    return kv::RunProgram(app);
}
