# Copies a text with CR LF line ends, which Notepad on older Windows needs.
#
#   cmake -D INPUT=text -D OUTPUT=text.txt -P crlf.cmake

cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
