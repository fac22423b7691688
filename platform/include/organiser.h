// Stand-in for the head unit's organiser data access library (phone-book profiles).
#pragma once

extern "C" {

// Index of the active phone profile; only 0 to 3 are usable.
int get_profile_actived_index();
// Loads the active profile's data.
int load_profile_from_file();
// Number of phone-book entries of a profile; 0 or less means none.
int get_phonebook_count(int profileIndex);
// NUL-terminated UTF-8 names, valid until release_data_profile(); null when absent.
const char* get_first_name(int profileIndex, int entryIndex);
const char* get_last_name(int profileIndex, int entryIndex);
// Frees what load_profile_from_file() loaded.
void release_data_profile();

// Data objects the library's interface declares and its user defines, zero-filled.
extern char orglib_callstack[32];
extern char orglib_data_profile[32];
extern char orglib_phonebook_data[96];
extern char orglib_phonebook_photo[32];
}
