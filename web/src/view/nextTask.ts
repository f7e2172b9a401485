/**
 * Settles in a task of its own, after whatever the page already has waiting: a message, not a
 * timer, so that no timer clamping delays it. Each call has a channel of its own, closed once used,
 * so that nothing waiting keeps a port (and what its handler holds) alive.
 */
export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}
