// Fixed tables of MPEG audio (ISO/IEC 11172-3 and 13818-3) that the frame
// reader and the Layer III decoder use. Small tables are constexpr here; the
// Huffman code words and the synthesis window live in tables.cpp.
#pragma once

#include <array>
#include <cstdint>

namespace korvax::mpeg {

// Sampling rates in Hz by version bit (0 = MPEG-2, 1 = MPEG-1) and index.
// Index 3 is reserved; it holds 1 so that no division by zero can occur.
inline constexpr std::int32_t kSampleRates[2][4] = {{22050, 24000, 16000, 1}, {44100, 48000, 32000, 1}};

// Bit rates in kbit/s by version bit, layer (1..3, row 0 unused) and index;
// 0 for free format (index 0) and the forbidden index 15.
inline constexpr std::int32_t kBitRatesKbps[2][4][16] = {
    // MPEG-2
    {{},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
    // MPEG-1
    {{},
     {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}}};

// Frame durations in milliseconds by layer (row 0 = Layer I, row 1 = Layers II
// and III) and sampling-frequency index; the same values serve both versions.
inline constexpr float kFrameDurationsMs[2][3] = {{8.7075f, 8.0f, 12.0f}, {26.1224f, 24.0f, 36.0f}};

// Scale-factor band boundaries (in spectral lines) for long blocks (23 edges)
// and short blocks (14 edges, per window) by table row: rows 0..2 are the
// MPEG-2 rates 22.05, 24 and 16 kHz, rows 3..5 the MPEG-1 rates 44.1, 48 and
// 32 kHz (row = sampling-frequency index + 3 for MPEG-1), rows 6..8 the
// MPEG-2.5 rates 11.025, 12 and 8 kHz (index + 6).
inline constexpr int kBandTableRows = 9;
inline constexpr std::int16_t kLongBandEdges[kBandTableRows][23] = {
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 42, 50, 60, 72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576},
    {0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 54, 66, 82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576},
    {0,   12,  24,  36,  48,  60,  72,  88,  108, 132, 160, 192,
     232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576}};
inline constexpr std::int16_t kShortBandEdges[kBandTableRows][14] = {
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 8, 16, 24, 36, 52, 72, 96, 124, 160, 162, 164, 166, 192}};

// Pre-emphasis added to the long-block scale factors when preflag is set.
inline constexpr std::int8_t kPretab[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};

// MPEG-1 scale-factor lengths (bands 0..10 and 11..20) by scalefac_compress.
inline constexpr std::int8_t kScaleFactorLengths1[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1},
                                                            {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1},
                                                            {3, 2}, {3, 3}, {4, 2}, {4, 3}};

// MPEG-2 number of scale factors in each of the four length groups, by the
// table row that scalefac_compress selects (rows 3..5 for the right channel in
// intensity stereo) and block kind (0 long, 1 short, 2 mixed).
inline constexpr std::int8_t kScaleFactorGroupSizes2[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};

// Coefficients c_i of the alias-reduction butterflies.
inline constexpr double kAliasCoefficients[8] = {-0.6,   -0.535, -0.33,   -0.185,
                                                 -0.095, -0.041, -0.0142, -0.0037};

// A Huffman code table of the standard: size x size value pairs with their
// code words and lengths.
struct HuffmanCodeTable {
  std::int32_t size;
  const std::uint16_t* codes;
  const std::uint8_t* lengths;
};
inline constexpr int kHuffmanCodeTableCount = 15;
extern const HuffmanCodeTable kHuffmanCodeTables[kHuffmanCodeTableCount];

// The 32 big-value table selections: which code table (index into
// kHuffmanCodeTables, -1 for none: table 0 codes only zeros, 4 and 14 do not
// exist) and how many linbits follow a value of 15.
struct BigValueTable {
  std::int8_t codeTable;
  std::int8_t linbits;
};
inline constexpr BigValueTable kBigValueTables[32] = {
    {-1, 0},  {0, 0},   {1, 0},  {2, 0},  {-1, 0}, {3, 0},  {4, 0},  {5, 0},  {6, 0},   {7, 0},  {8, 0},
    {9, 0},   {10, 0},  {11, 0}, {-1, 0}, {12, 0}, {13, 1}, {13, 2}, {13, 3}, {13, 4},  {13, 6}, {13, 8},
    {13, 10}, {13, 13}, {14, 4}, {14, 5}, {14, 6}, {14, 7}, {14, 8}, {14, 9}, {14, 11}, {14, 13}};

// Count1 table A: code word and length for each quadruple vwxy (v the most
// significant bit of the index). Table B codes every quadruple in 4 bits as
// its complement.
inline constexpr std::uint8_t kCount1ACodes[16] = {1, 5, 4, 5, 6, 5, 4, 4, 7, 3, 6, 0, 7, 2, 3, 1};
inline constexpr std::uint8_t kCount1ALengths[16] = {1, 4, 4, 5, 4, 6, 5, 6, 4, 5, 5, 6, 5, 6, 6, 6};

// The synthesis window D of the standard in units of 2^-16, entries 0..256;
// the rest follows from D[512 - i] = -D[i], except at i = 64, 128 and 192
// where D[512 - i] = D[i].
extern const std::int32_t kSynthesisWindow65536[257];

}  // namespace korvax::mpeg
