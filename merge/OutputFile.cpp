// Writing a merge result through the safe writer.
#include "merge/OutputFile.h"

#include "engine/SafeWriter.h"

int writeOutputFile(const char* path, const std::string& bytes, std::string& error,
                    const std::vector<std::string>& inputs, std::string* backup) {
    SafeWriter writer(path ? path : "");
    // The inputs must be registered before writeWhole runs, because that call does the writing.
    for (const std::string& input : inputs) writer.keep(input.c_str());
    if (writer.writeWhole(bytes) != SafeWriter::kDone) {
        error = writer.errorText();
        return kOutputFailed;
    }
    // Reached only after success, so a failed write leaves the caller's backup string unchanged.
    if (backup) *backup = writer.backupName();
    return kOutputWritten;
}
