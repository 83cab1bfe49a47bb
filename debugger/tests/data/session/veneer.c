/* An ARM7TDMI program whose ARM code calls Thumb functions: on ARMv4T the linker reaches each
   through an interworking veneer (__copy_text_from_arm, __text_length_from_arm) without line
   information. Built -marm with arm7_vectors.S and arm7.ld. */
char buffer[32];
/* What the session start-up's handlers use. */
volatile unsigned aborts;
void irq_work(void) {}
static const char text[] = "through a veneer";

__attribute__((target("thumb"), noinline)) char *copy_text(char *to, const char *from)
{
    char *start = to; /* veneer-copy-first */
    while ((*to++ = *from++) != 0)
        ;
    return start;
}

__attribute__((target("thumb"), noinline)) int text_length(const char *s)
{
    int n = 0; /* veneer-length-first */
    while (s[n])
        ++n;
    return n;
}

int main(void)
{
    copy_text(buffer, text); /* veneer-call */
    return text_length(buffer) == 16 ? 0 : 1; /* veneer-length-call */
}
