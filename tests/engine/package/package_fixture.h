// Small ZIP packages built with libzip for the package tests.
#pragma once

#include <zip.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace pkgtest {

struct Entry {
  std::string name;
  std::string data;
  bool deflate = true;
};

// The archive bytes of the entries, in order.
inline std::string MakeZip(const std::vector<Entry>& entries) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!src) throw std::runtime_error("zip_source_buffer_create");
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  if (!za) throw std::runtime_error("zip_open_from_source");
  for (const Entry& e : entries) {
    zip_source_t* s = zip_source_buffer(za, e.data.data(), e.data.size(), 0);
    zip_int64_t idx = zip_file_add(za, e.name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (idx < 0) throw std::runtime_error("zip_file_add " + e.name);
    zip_set_file_compression(za, zip_uint64_t(idx), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  if (zip_close(za) != 0) throw std::runtime_error("zip_close");
  std::string out;
  if (zip_source_open(src) == 0) {
    zip_source_seek(src, 0, SEEK_END);
    out.resize(size_t(zip_source_tell(src)));
    zip_source_seek(src, 0, SEEK_SET);
    zip_source_read(src, out.data(), out.size());
    zip_source_close(src);
  }
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

inline void Put32(std::string& z, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) z[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

// Rewrites a field of the first entry in both its local header and its
// central directory record: the uncompressed size or the CRC.
enum class Field { UncompressedSize, Crc };
inline std::string Patch(std::string z, Field f, uint32_t value) {
  size_t local = z.find("PK\x03\x04");
  size_t central = z.find("PK\x01\x02");
  if (local == std::string::npos || central == std::string::npos) throw std::runtime_error("not a zip");
  if (f == Field::UncompressedSize) {
    Put32(z, local + 22, value);
    Put32(z, central + 24, value);
  } else {
    Put32(z, local + 14, value);
    Put32(z, central + 16, value);
  }
  return z;
}

inline uint32_t Get16(const std::string& z, size_t at) {
  return uint32_t(uint8_t(z[at])) | uint32_t(uint8_t(z[at + 1])) << 8;
}

// Flips the stored CRC of the entry `name` in its local header and its
// central directory record, so reading it fails its CRC check.
inline std::string DamageCrc(std::string z, const std::string& name) {
  bool found = false;
  for (size_t at = z.find("PK\x03\x04"); at != std::string::npos; at = z.find("PK\x03\x04", at + 4))
    if (at + 30 <= z.size() && z.compare(at + 30, Get16(z, at + 26), name) == 0) {
      for (int i = 0; i < 4; ++i) z[at + 14 + size_t(i)] = char(~z[at + 14 + size_t(i)]);
      found = true;
    }
  for (size_t at = z.find("PK\x01\x02"); at != std::string::npos; at = z.find("PK\x01\x02", at + 4))
    if (at + 46 <= z.size() && z.compare(at + 46, Get16(z, at + 28), name) == 0)
      for (int i = 0; i < 4; ++i) z[at + 16 + size_t(i)] = char(~z[at + 16 + size_t(i)]);
  if (!found) throw std::runtime_error("no entry " + name);
  return z;
}

inline const char* kRelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
inline const char* kOfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct Rel {
  std::string id, type, target;
  bool external = false;
};

// A relationship part; `type` without a scheme is an officeDocument relationship type.
inline std::string Rels(const std::vector<Rel>& rels) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships xmlns=\"";
  s += kRelsNs;
  s += "\">";
  for (const Rel& r : rels) {
    std::string type = r.type.find(':') == std::string::npos ? kOfficeRel + r.type : r.type;
    s += "<Relationship Id=\"" + r.id + "\" Type=\"" + type + "\" Target=\"" + r.target + "\"";
    if (r.external) s += " TargetMode=\"External\"";
    s += "/>";
  }
  return s + "</Relationships>";
}

inline std::string ContentTypes() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
         "</Types>";
}

inline std::string Xml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + body;
}

}  // namespace pkgtest
