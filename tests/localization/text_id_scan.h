#pragma once

#include <QString>
#include <cstdint>
#include <map>

// Collects the text ids that source code names, in the forms the code is held to:
// `12345_tid`, `text_id_range(12345_tid, 12350_tid)` (every id of the block) and
// `TextId(12345)`. Comments and string literals are ignored.

// Id -> where it is first named ("file:line").
using text_id_uses_t = std::map<std::uint32_t, QString>;

// The source with comments, string and character literals blanked out; line breaks are kept
// so line numbers still hold, and digit separators are dropped.
QString strip_comments_and_literals(const QString& source);

void scan_text_ids(const QString& source, const QString& file_name, text_id_uses_t& uses);

// Every *.h and *.cpp below root; file names in the result are relative to root.
text_id_uses_t scan_source_tree(const QString& root);
