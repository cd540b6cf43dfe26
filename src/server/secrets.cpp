// SPDX-License-Identifier: GPL-3.0-or-later
#include "server/secrets.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

namespace travolinde::server {

namespace {

// Fills the whole buffer or throws, so a caller never goes on with a part of it unset. `got` is
// kept across both loops: the device fills only what getrandom left.
void fillRandom(unsigned char* out, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = getrandom(out + got, size - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
            continue;
        }
        // A signal came before any byte did, so the call is repeated; another error, or zero,
        // falls through to the device.
        if (n < 0 && errno == EINTR)
            continue;
        break;
    }
    if (got == size)
        return;
    // A kernel without getrandom: the device gives the same numbers.
    const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("no random source (getrandom, /dev/urandom)");
    while (got < size) {
        const ssize_t n = read(fd, out + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Closed before the throw, since nothing else owns the descriptor.
            close(fd);
            throw std::runtime_error("the random source /dev/urandom gave no bytes");
        }
    }
    close(fd);
}

} // namespace

std::string randomHex(int bytes)
{
    std::vector<unsigned char> raw(static_cast<std::size_t>(bytes));
    fillRandom(raw.data(), raw.size());
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : raw) {
        // High four bits first: byte 167 gives 167 >> 4 = 10, "a", then 167 & 15 = 7, "7".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::uint64_t randomNumber()
{
    unsigned char raw[8];
    fillRandom(raw, sizeof raw);
    // The first byte ends up highest; eight shifts of eight bits fill the number exactly.
    std::uint64_t n = 0;
    for (const unsigned char byte : raw)
        n = n << 8 | byte;
    return n;
}

bool isSecretForm(const std::string& text)
{
    // Two digits a byte, so 32. Upper case is refused, since randomHex writes lower case only.
    if (text.size() != 2 * kSecretBytes)
        return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

} // namespace travolinde::server
