// Windows only: the command line in its UTF-16 form. The arguments that main() receives are the
// ANSI code page's, where a character outside that code page has become '?' or a look-alike;
// the entry API opens any path, so --entries takes its FILE from this form.
#ifndef KZQDUMP_WIDE_ARGUMENTS_H
#define KZQDUMP_WIDE_ARGUMENTS_H

#include <string>
#include <vector>

namespace kzqdump {

class WideArguments {
public:
    // Splits the command line as the C run-time splits it for main(), in UTF-16. False when the
    // run-time cannot.
    bool read();

    int count() const { return static_cast<int>(wide_.size()); }
    // The arguments in UTF-8, as argv for the command line's parser; a surrogate without its
    // partner becomes U+FFFD.
    char **utf8() { return pointers_.data(); }
    const wchar_t *wide(int index) const { return wide_[static_cast<std::size_t>(index)]; }

private:
    std::vector<const wchar_t *> wide_; // the run-time's, kept for the process's life
    std::vector<std::string> utf8_;
    std::vector<char *> pointers_;
};

} // namespace kzqdump

#endif
