/*
 * Checks the free LinkChecksum against fixed values, and checks that building its table from
 * several threads at once still gives one result.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "link/LinkChecksum.h"

TEST(LinkChecksum, KnownValues)
{
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(LinkChecksum(abc, 3), 0x9FB2593Bu);
    // A null buffer with length 0 gives the empty-input value.
    EXPECT_EQ(LinkChecksum(nullptr, 0), 0xFB3EE248u);
    // CRC-32/MPEG-2 of "123456789" is 0x0376E6E7; the link form XORs the polynomial in.
    const uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(LinkChecksum(digits, 9), 0x0376E6E7u ^ 0x04C11DB7u);
}

TEST(LinkChecksum, TableBuiltFromManyThreadsGivesOneResult)
{
    std::vector<std::thread> threads;
    std::vector<uint32_t> results(8);
    const uint8_t abc[] = {'a', 'b', 'c'};
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            BuildLinkChecksumTable();
            results[i] = LinkChecksum(abc, 3);
        });
    for (auto& t : threads)
        t.join();
    for (uint32_t r : results)
        EXPECT_EQ(r, 0x9FB2593Bu);
}
