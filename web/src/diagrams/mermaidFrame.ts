// Runs inside the page's measuring frame (frame.ts): the Mermaid loaded here draws in the frame's
// own document, and its API is what the page calls.
import mermaid from 'mermaid';

(globalThis as { nerithMermaid?: typeof mermaid }).nerithMermaid = mermaid;
