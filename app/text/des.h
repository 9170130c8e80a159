#pragma once
// DES (FIPS 46-3) in ECB mode over byte texts, and the hexadecimal wrapping of the
// start-up configuration.
//
// The subkeys are state of this unit, held from one DesSetKey to the next: one key at
// a time, and two transforms must not run at the same time.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace txt {

using TDesBytes = std::array<uint8_t, 8>;

// The 8 key bytes folded from a key text: byte i (1-based) is added, mod 256, to
// K[i mod 8]. Parity bits are left as they are (DES ignores them).
TDesBytes DesFoldKey(std::string_view keyText);

// Computes the 16 subkeys; with encrypt false they are stored in reverse order.
void DesSetKey(const TDesBytes& key, bool encrypt);

// One DES transform of a block with the stored subkeys.
TDesBytes DesBlock(const TDesBytes& in);

// Hex text (two digits per byte, either case, one digit allowed at the end) decrypted
// under the folded key, the last block completed with zero bytes, the result cut before
// its first zero byte. Any error (empty text, a character that is not a hex digit)
// gives the empty text.
std::string DesDecryptHex(std::string_view hex, std::string_view keyText);

// Whether the hex text decrypts under the key to text: bytes before the first zero byte
// hold no control character but TAB, LF and CR, and only zero bytes (the padding) follow
// it. A wrong key gives random bytes, which fail this (it names the cause of a
// configuration that does not parse). False where DesDecryptHex gives the empty text.
bool DesDecryptsToText(std::string_view hex, std::string_view keyText);

// The counterpart: plain bytes padded with zero bytes to a multiple of 8, encrypted
// under the folded key, as upper-case hex. An empty plain text gives the empty text.
std::string DesEncryptHex(std::string_view plain, std::string_view keyText);

}  // namespace txt
