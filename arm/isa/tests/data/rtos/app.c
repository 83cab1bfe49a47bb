/* The program both simulators and qemu run: a producer and a consumer over a queue, a worker
   sharing a counter with the consumer under a mutex, a periodic software timer, delays, and a
   supervisor that collects the results once everything has finished. Every value it records
   is independent of how ticks fall between instructions. */
#include "kernel.h"

volatile unsigned result[16];
__attribute__((noinline)) void finished(void);

static Queue queue;
static Mutex mutex;
static Timer timer;
static volatile unsigned shared, sum, received, timerFires, workerDone, consumerDone;
static unsigned stacks[4][160];

static void onTimer(void)
{
    if (++timerFires == 8)
        timer_stop(&timer);
}

static void producer(void)
{
    for (unsigned i = 1; i <= 50; ++i) {
        queue_send(&queue, i * i);
        if (i % 10 == 0)
            task_delay(3);
    }
    task_exit();
}

static void consumer(void)
{
    for (unsigned i = 0; i < 50; ++i) {
        const unsigned v = queue_receive(&queue);
        mutex_lock(&mutex);
        sum += v;
        ++shared;
        mutex_unlock(&mutex);
        ++received;
    }
    consumerDone = 1;
    task_exit();
}

static void worker(void)
{
    for (unsigned i = 0; i < 20; ++i) {
        mutex_lock(&mutex);
        const unsigned before = shared;
        task_delay(1); /* holds the mutex across a delay: the consumer must wait */
        shared = before + 1;
        mutex_unlock(&mutex);
    }
    workerDone = 1;
    task_exit();
}

static void supervisor(void)
{
    timer_start(&timer, 5, onTimer);
    while (!(consumerDone && workerDone && timerFires >= 8))
        task_delay(2);
    task_delay(12); /* a stopped timer fires no more */
    result[0] = sum;
    result[1] = received;
    result[2] = shared;
    result[3] = timerFires;
    result[4] = queue.count;
    result[5] = mutex.owner == 0;
    result[6] = tickCount > 40;
    finished();
}

static void idle(void)
{
    for (;;)
        ;
}

int app_main(void)
{
    task_create(producer, 2, stacks[0], 160);
    task_create(consumer, 3, stacks[1], 160);
    task_create(worker, 1, stacks[2], 160);
    task_create(supervisor, 4, stacks[3], 160);
    static unsigned idleStack[64];
    task_create(idle, 0, idleStack, 64);
    kernel_start();
    return 0;
}

/* A build that can report the result defines this (the served build prints it and exits). */
__attribute__((weak)) void rtos_report(void);

void finished(void)
{
    if (rtos_report)
        rtos_report();
    for (;;) {
#if __ARM_ARCH >= 5
        __asm volatile("bkpt #0");
#endif
    }
}
