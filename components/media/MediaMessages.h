/*
 * Holds the texts the media code passes to DatabaseError, for a refused load (read-only, unbound
 * or not editable) and for a stored field whose name is unterminated or unusable.
 */
#pragma once
// The media player's message texts.

namespace media::messages {

inline constexpr const char* kReadOnly = "Control is in Read Only mode";
inline constexpr const char* kNotBound = "TZedaDBMediaPlayer.LoadMediaFile: no BLOB field is bound to the player!";
inline constexpr const char* kCannotEdit = "TZedaDBMediaPlayer.LoadMediaFile: the record cannot be edited!";
inline constexpr const char* kBrokenLayout = "The media field has no end to its file name line";
inline constexpr const char* kNoFileName = "The media field's file name is not a usable file name";

}  // namespace media::messages
