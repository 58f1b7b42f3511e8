// The instruction set: code, name and number of operand words.
// The interpreter, the assembler and the disassembler all expand this one
// list. Codes missing from it (0, 57..59, 126..255) are one-word no-ops.
#pragma once

#include <cstdint>

// X(code, NAME, operand words)
#define QOR_OPCODES(X) \
    X(0, NOP, 0) \
    X(1, PUSH, 1) \
    X(2, ASSIGN, 0) \
    X(3, OR, 0) \
    X(4, XOR, 0) \
    X(5, AND, 0) \
    X(6, EQ, 0) \
    X(7, NE, 0) \
    X(8, GT, 0) \
    X(9, LT, 0) \
    X(10, LE, 0) \
    X(11, GE, 0) \
    X(12, ADD, 0) \
    X(13, SUB, 0) \
    X(14, MUL, 0) \
    X(15, QUOT, 0) \
    X(16, REM, 0) \
    X(17, NEG, 0) \
    X(18, LOAD, 0) \
    X(19, NOT, 0) \
    X(20, ADDID, 0) \
    X(21, PUSHID, 0) \
    X(22, SKIP, 1) \
    X(23, JMP, 1) \
    X(24, JF, 1) \
    X(25, CALLB, 1) \
    X(26, CALLP, 1) \
    X(27, RET, 0) \
    X(28, POP, 0) \
    X(29, FRAME, 0) \
    X(30, PARAMS, 1) \
    X(31, PARAM, 0) \
    X(32, TYPE, 1) \
    X(33, PRIVDATA, 1) \
    X(34, CASE, 1) \
    X(35, CASERANGE, 1) \
    X(36, SHR, 0) \
    X(37, SHL, 0) \
    X(38, INCPRE, 0) \
    X(39, INCPOST, 0) \
    X(40, DECPRE, 0) \
    X(41, DECPOST, 0) \
    X(42, ADDSET, 0) \
    X(43, SUBSET, 0) \
    X(44, MULSET, 0) \
    X(45, QUOTSET, 0) \
    X(46, REMSET, 0) \
    X(47, ANDSET, 0) \
    X(48, ORSET, 0) \
    X(49, XORSET, 0) \
    X(50, SHRSET, 0) \
    X(51, SHLSET, 0) \
    X(52, PRIVSKIP, 1) \
    X(53, RETV, 0) \
    X(54, CLONE, 1) \
    X(55, FRAMEP, 0) \
    X(56, IMPORT, 1) \
    X(60, PUSH2, 2) \
    X(61, PUSH3, 3) \
    X(62, PUSH4, 4) \
    X(63, ASSIGNPOP, 0) \
    X(64, PUSHLADDR, 1) \
    X(65, PUSHG, 1) \
    X(66, LOADL, 0) \
    X(67, PUSHL, 1) \
    X(68, PARAML, 1) \
    X(69, INDEX, 0) \
    X(70, CALLBD, 1) \
    X(71, ADDI, 1) \
    X(72, LOADI, 1) \
    X(73, MULI, 1) \
    X(74, INDEXSCALE, 1) \
    X(75, STOREI, 1) \
    X(76, SUBI, 1) \
    X(77, QUOTI, 1) \
    X(78, BLOAD, 0) \
    X(79, BASSIGN, 0) \
    X(80, BINCPRE, 0) \
    X(81, BINCPOST, 0) \
    X(82, BDECPRE, 0) \
    X(83, BDECPOST, 0) \
    X(84, BADDSET, 0) \
    X(85, BSUBSET, 0) \
    X(86, BMULSET, 0) \
    X(87, BQUOTSET, 0) \
    X(88, BREMSET, 0) \
    X(89, BANDSET, 0) \
    X(90, BORSET, 0) \
    X(91, BXORSET, 0) \
    X(92, BSHRSET, 0) \
    X(93, BSHLSET, 0) \
    X(94, BPARAM, 0) \
    X(95, SCOPY, 0) \
    X(96, SPAD, 0) \
    X(97, SCAT, 0) \
    X(98, SADD, 0) \
    X(99, SSUB, 0) \
    X(100, SSUBSET, 0) \
    X(101, SLEN, 0) \
    X(102, SEQ, 0) \
    X(103, SNE, 0) \
    X(104, SGT, 0) \
    X(105, SLT, 0) \
    X(106, SLE, 0) \
    X(107, SGE, 0) \
    X(108, SPARAM, 0) \
    X(109, WLOAD, 0) \
    X(110, WASSIGN, 0) \
    X(111, WINCPRE, 0) \
    X(112, WINCPOST, 0) \
    X(113, WDECPRE, 0) \
    X(114, WDECPOST, 0) \
    X(115, WADDSET, 0) \
    X(116, WSUBSET, 0) \
    X(117, WMULSET, 0) \
    X(118, WQUOTSET, 0) \
    X(119, WREMSET, 0) \
    X(120, WANDSET, 0) \
    X(121, WORSET, 0) \
    X(122, WXORSET, 0) \
    X(123, WSHRSET, 0) \
    X(124, WSHLSET, 0) \
    X(125, WPARAM, 0)

namespace qor {

enum Opcode : uint8_t {
#define QOR_OP_ENUM(code, name, ops) OP_##name = code,
    QOR_OPCODES(QOR_OP_ENUM)
#undef QOR_OP_ENUM
};

struct OpcodeInfo {
    const char* name;  // nullptr: not an instruction (a one-word no-op)
    int operands;
};

// Indexed by the low 8 bits of an instruction word.
const OpcodeInfo& opcode_info(uint32_t code);

// Code for a name (case-insensitive), or -1.
int opcode_by_name(const char* name);

}  // namespace qor
