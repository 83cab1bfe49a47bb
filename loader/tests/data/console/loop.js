// A session on a program that never stops: go and the start return while it runs, wait gives 0
// after its time, breaknow stops it (a wait then returns with the stop, long before its time,
// and gives 0: no breakpoint stopped it), and the exceptions show the target's vector catch.
var begun = new Date().getTime();
Debug.echo("running " + !Debug.stopped());
Debug.echo("wait " + Debug.wait(300));
Debug.echo("waited long enough " + (new Date().getTime() - begun >= 300));
Debug.echo("still running " + !Debug.stopped());
Debug.breaknow();
var asked = new Date().getTime();
Debug.echo("wait " + Debug.wait(5000));
Debug.echo("returned with the stop " + (new Date().getTime() - asked < 5000));
Debug.echo("stopped " + Debug.stopped());
asked = new Date().getTime();
Debug.echo("wait when stopped " + Debug.wait(5000) + ", at once " + (new Date().getTime() - asked < 5000));
Debug.go();
Debug.echo("go returned, running " + !Debug.stopped());
Debug.breaknow();
Debug.wait(5000);
Debug.echo("stopped again " + Debug.stopped());
Debug.enableexception("HardFault", false);
Debug.enableexception("Reset", true);
Debug.showexceptions();
Debug.quit();
