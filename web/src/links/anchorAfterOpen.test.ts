import { act } from '@testing-library/react';
import { appStoreDefaults, useAppStore } from '../state';
import { notifyDocumentContentReplaced, setShownDocument } from '../view/documentContent';
import { findAnchor, scrollToAnchorWhenShown, splitFragment } from './anchorAfterOpen';

describe('splitFragment', () => {
  it.each<[string, [string, string]]>([
    ['Getting Started#Install', ['Getting Started', 'Install']],
    ['other.md#section-two', ['other.md', 'section-two']],
    ['Plan', ['Plan', '']],
    ['a#b#c', ['a', 'b#c']],
    ['#top', ['', 'top']],
  ])('%s', (target, expected) => {
    expect(splitFragment(target)).toEqual(expected);
  });
});

describe('findAnchor', () => {
  const scope = document.createElement('div');
  scope.innerHTML = '<h2 id="install">Install</h2><h2 id="über-uns">Über uns</h2><h2 id="two-words">Two words</h2><a name="old"></a>';
  it.each<[string, string | null]>([
    ['install', 'install'],
    ['Install', 'install'],
    ['Two Words', 'two-words'],
    ['Two%20Words', 'two-words'],
    ['%C3%BCber-uns', 'über-uns'],
    ['old', 'old'],
    ['missing', null],
  ])('%s → %s', (fragment, expected) => {
    const found = findAnchor(scope, fragment);
    expect(found ? found.id || found.getAttribute('name') : null).toBe(expected);
  });
});

describe('scrollToAnchorWhenShown', () => {
  let scrolled: string[];
  const original = Element.prototype.scrollIntoView;
  beforeEach(() => {
    useAppStore.setState(appStoreDefaults());
    scrolled = [];
    Element.prototype.scrollIntoView = function (this: Element) {
      scrolled.push(this.id);
    };
  });
  afterEach(() => {
    Element.prototype.scrollIntoView = original;
    setShownDocument(null);
  });

  function show(path: string, html: string) {
    const element = document.createElement('div');
    element.innerHTML = html;
    document.body.append(element);
    useAppStore.getState().addTab(path, '');
    setShownDocument(element);
    return element;
  }

  it('scrolls once the linked document is shown and its heading has come in, then no more', () => {
    scrollToAnchorWhenShown('/d/sub/../other.md', 'Install');
    expect(scrolled).toEqual([]);
    const element = show('/d/other.md', '<h1 id="other">Other</h1>');
    act(() => notifyDocumentContentReplaced());
    expect(scrolled).toEqual([]);
    element.innerHTML += '<h2 id="install">Install</h2>';
    act(() => notifyDocumentContentReplaced());
    expect(scrolled).toEqual(['install']);
    act(() => notifyDocumentContentReplaced());
    expect(scrolled).toEqual(['install']);
  });

  it('gives up once the reader has moved on to another document', () => {
    scrollToAnchorWhenShown('/d/other.md', 'install');
    const element = show('/d/other.md', '<h1>Other</h1>');
    act(() => notifyDocumentContentReplaced());
    show('/d/third.md', '<h1>Third</h1>');
    element.innerHTML = '<h2 id="install">Install</h2>';
    useAppStore.getState().setActiveTab(useAppStore.getState().tabs[0].id);
    setShownDocument(element);
    act(() => notifyDocumentContentReplaced());
    expect(scrolled).toEqual([]);
  });
});
