/* numbers.h: a documented header of the generator's tests. */

/*! \brief The largest count
 *  \ingroup Limits
 *  Counts never pass this value; see \xref{numbers_h The summary}.
 */
#define MAX_COUNT 100

/*! \brief Adds two numbers
 *  \ingroup Arithmetic
 *  \synopsis
 *  \description
 *  Returns the sum of \p a and \p b, as in:
 *  \code
 *  int c = add(1, 2);   // c < 4 && c > 2
 *  \endcode
 *  \param a the first number
 *  \param b the second number
 *  \return
 */
int add(int a, int b);

/* Not documented: an ordinary comment. */
int subtract(int a, int b);

/*! \brief A pair of numbers
 *  \ingroup Arithmetic
 *  Made by \this.
 */
struct pair
{
    int first;
    int second;
};

/*! \ingroup Limits
 *  \brief The running total
 *  Sums in café ✓ \half of the time \- or not.
 */
extern int total;

/*! \brief A count
 *  \show add
 */
typedef unsigned count_t;
