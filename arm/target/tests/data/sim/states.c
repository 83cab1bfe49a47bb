/* A small state machine: a tokenizer over a text driven by a switch, actions through a table of
   function pointers, and a callback chain through pointers held in structures. */
#include <stdint.h>

volatile uint32_t result[8];

enum State { Idle, Number, Word, Operator, Comment, States };

struct Machine {
    enum State state;
    uint32_t value;
    uint32_t numbers, words, operators, comments;
    uint32_t sum;
    uint32_t trace;
};

typedef void (*Action)(struct Machine *, char);

static void idle(struct Machine *m, char c) { m->trace = m->trace * 3 + (uint8_t)c; }
static void number(struct Machine *m, char c) { m->value = m->value * 10 + (uint32_t)(c - '0'); }
/* Rotates the trace left by 5 before mixing in the character, so the order of the letters counts. */
static void word(struct Machine *m, char c) { m->trace = (m->trace << 5 | m->trace >> 27) ^ (uint8_t)c; }
static void op(struct Machine *m, char c) { m->sum += c == '+' ? 1u : c == '*' ? 100u : 10000u; }
/* Counts characters, the # included and the newline not: the two comments of the text give 16 + 5
   = 21. */
static void comment(struct Machine *m, char c) { (void)c; ++m->comments; }

/* Indexed by State, so the order must follow the enum. */
static const Action actions[States] = {idle, number, word, op, comment};

/* A comment holds until its newline, whatever comes in between. A digit inside a word stays in the
   word, so beta7 is one word and no number. */
static enum State classify(enum State current, char c)
{
    if (current == Comment)
        return c == '\n' ? Idle : Comment;
    switch (c) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9':
        return current == Word ? Word : Number;
    case '+': case '-': case '*': case '/':
        return Operator;
    case '#':
        return Comment;
    case ' ': case '\n': case '\t':
        return Idle;
    default:
        return Word;
    }
}

/* Closes the token of the state being left. Clearing value lets the next number build up from 0. */
static void leave(struct Machine *m, enum State from)
{
    switch (from) {
    case Number:
        ++m->numbers;
        m->sum += m->value;
        m->value = 0;
        break;
    case Word:
        ++m->words;
        break;
    case Operator:
        ++m->operators;
        break;
    default:
        break;
    }
}

struct Stage {
    uint32_t (*apply)(uint32_t, uint32_t);
    uint32_t operand;
    const struct Stage *next;
};

static uint32_t add(uint32_t a, uint32_t b) { return a + b; }
static uint32_t mul(uint32_t a, uint32_t b) { return a * b; }
/* b must lie between 1 and 31, as a shift by 32 is undefined. */
static uint32_t rot(uint32_t a, uint32_t b) { return a << b | a >> (32 - b); }

/* Defined last stage first, so that each can point to its successor; the null next ends the walk
   in chain(). */
static const struct Stage third = {rot, 7, 0};
static const struct Stage second = {mul, 2654435761u, &third};
static const struct Stage first = {add, 0x9E37, &second};

static uint32_t chain(uint32_t v)
{
    for (const struct Stage *s = &first; s; s = s->next)
        v = s->apply(v, s->operand);
    return v;
}

int main(void)
{
    static const char text[] = "alpha 12 + 345 * beta7 - 6 # a comment 99 +\n"
                               "gamma / 1000 + x1 2 3 # end\n42*7";
    struct Machine m = {Idle, 0, 0, 0, 0, 0, 0, 0};
    for (const char *p = text;; ++p) {
        const char c = *p;
        /* The terminator counts as Idle, so the final 7 is still closed and added before the loop
           ends. */
        const enum State next = c ? classify(m.state, c) : Idle;
        /* Two operators in a row do not change the state, so the second test makes each of them
           count. */
        if (next != m.state || next == Operator)
            leave(&m, m.state);
        m.state = next;
        if (!c)
            break;
        /* Runs in the new state, so a token's first character already reaches its own action. */
        actions[m.state](&m, c);
    }
    result[0] = m.numbers;
    result[1] = m.words;
    result[2] = m.operators;
    result[3] = m.comments;
    result[4] = m.sum;
    result[5] = m.trace;
    uint32_t v = 1;
    for (int i = 0; i < 50; ++i)
        v = chain(v);
    result[6] = v;
    /* The table check gives 1, Word is 2 in bits 4 up and Comment is 4 in bits 8 up: 0x421. */
    result[7] = (uint32_t)(actions[Word] == word) | (uint32_t)classify(Word, '5') << 4 | (uint32_t)classify(Idle, '#') << 8;
    return 0;
}
