#pragma once
// The largest input a target tries unless -max_len is given on the command
// line: libFuzzer's own default (4096 bytes, or the largest seed) is far
// below the files and replies some targets read. Nor does the length limit
// creep up from the seeds' sizes unless -len_control is given: libFuzzer
// would otherwise keep its inputs near the largest seed for a long run, and
// never try the larger files and replies. Call from LLVMFuzzerInitialize,
// which runs before libFuzzer reads its flags.

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

inline void defaultMaxLen(int *argc, char ***argv, size_t bytes)
{
    bool maxLen = false, lenControl = false;
    for (int i = 1; i < *argc; ++i) {
        maxLen = maxLen || std::strncmp((*argv)[i], "-max_len=", 9) == 0;
        lenControl = lenControl || std::strncmp((*argv)[i], "-len_control=", 13) == 0;
    }
    static std::string flag;
    static std::string lenFlag = "-len_control=0";
    static std::vector<char *> args;
    flag = "-max_len=" + std::to_string(bytes);
    args.assign(*argv, *argv + *argc);
    if (!maxLen)
        args.insert(args.begin() + 1, flag.data());
    if (!lenControl)
        args.insert(args.begin() + 1, lenFlag.data());
    *argc = int(args.size());
    args.push_back(nullptr);
    *argv = args.data();
}
