// The archive member filter: each folder on a member's way is tested from
// the outside in, so a left-out folder hides all below it.
#include "sides/MemberFilter.h"

MemberFilter::MemberFilter(const char* excludePatterns, const std::map<std::string, std::string>& gitignores,
                           bool wholeTree)
    : patterns_(excludePatterns) {
    for (const auto& [folder, text] : gitignores) {
        if (!wholeTree && !folder.empty()) continue;
        GitIgnoreFile rules;
        rules.parse(text);
        if (!rules.empty()) rules_.emplace(folder, std::move(rules));
    }
}

std::string MemberFilter::excludedPart(const std::string& path, bool isDirectory) const {
    for (size_t from = 0;;) {
        const size_t slash = path.find('/', from);
        const size_t partEnd = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(0, partEnd);
        const bool folder = partEnd < path.size() || isDirectory;
        const size_t nameStart = part.rfind('/');
        const std::string name = nameStart == std::string::npos ? part : part.substr(nameStart + 1);
        if (patterns_.excludes(name.c_str(), part.c_str())) return part;
        // The deepest .gitignore with a matching rule decides: walk the
        // folders above part from the inside out.
        std::string folderPath = nameStart == std::string::npos ? std::string() : part.substr(0, nameStart);
        for (;;) {
            auto rules = rules_.find(folderPath);
            if (rules != rules_.end()) {
                const std::string relative = folderPath.empty() ? part : part.substr(folderPath.size() + 1);
                const int verdict = rules->second.match(relative, folder);
                if (verdict == GitIgnoreFile::kExcluded) return part;
                if (verdict == GitIgnoreFile::kIncluded) break;
            }
            if (folderPath.empty()) break;
            const size_t up = folderPath.rfind('/');
            folderPath = up == std::string::npos ? std::string() : folderPath.substr(0, up);
        }
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return std::string();
}
