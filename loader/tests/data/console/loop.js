// A session on a program that never stops: go and the start return while it runs, wait gives 0
// after its time, breaknow stops it, and the exceptions show the target's vector catch.
var begun = new Date().getTime();
Debug.echo("running " + !Debug.stopped());
Debug.echo("wait " + Debug.wait(300));
Debug.echo("waited long enough " + (new Date().getTime() - begun >= 300));
Debug.echo("still running " + !Debug.stopped());
Debug.breaknow();
Debug.echo("wait " + Debug.wait(5000));
Debug.echo("stopped " + Debug.stopped());
Debug.go();
Debug.echo("go returned, running " + !Debug.stopped());
Debug.breaknow();
Debug.wait(5000);
Debug.echo("stopped again " + Debug.stopped());
Debug.enableexception("HardFault", false);
Debug.enableexception("Reset", true);
Debug.showexceptions();
Debug.quit();
