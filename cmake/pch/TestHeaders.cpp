// The translation unit that makes a test folder's precompiled header.
