#!/usr/bin/perl
# Doxygen's input filter for the public headers (docs/Doxyfile): doxygen <file> -> stdout.
#
# The headers are documented in plain // comments, written to be read in the source. This filter
# hands them to Doxygen as documentation without a change to their text:
#   - the first comment block after `#pragma once` describes the file (\file);
#   - a comment on lines of its own describes the declaration below it (///);
#   - a comment after a declaration or an enumerator on the same line describes it (///<), except
#     after a forward declaration;
#   - a section line (// ---- Name ----) stays an ordinary comment;
#   - inside comments, the characters Doxygen reads as commands or markup (\ @ < > & $ #) are
#     escaped (and ::, which would ask for a link), so a path such as C:\Zeda or a pattern such
#     as <folder><name> reads as written.
# Lines keep their place, so Doxygen's line numbers are those of the header.
use strict;
use warnings;

sub plain {
  my ($text) = @_;
  $text =~ s/([\\@<>&\$#]|::)/\\$1/g;
  return $text;
}

# The column where a // comment starts outside string and character literals; -1 when none.
sub comment_column {
  my ($line) = @_;
  my $quote = '';
  for (my $i = 0; $i < length($line) - 1; ++$i) {
    my $c = substr($line, $i, 1);
    if ($quote ne '') {
      if ($c eq '\\') { ++$i; next; }
      $quote = '' if $c eq $quote;
      next;
    }
    if ($c eq '"' || $c eq "'") { $quote = $c; next; }
    return $i if substr($line, $i, 2) eq '//';
  }
  return -1;
}

my $state = 'start';  # start: before #pragma once; header: in the file's comment; body
my $depth = 0;        # braces of function bodies and initialisers open in the header
my @lines = <>;
for (my $n = 0; $n < @lines; ++$n) {
  my $line = $lines[$n];
  chomp $line;
  if ($state eq 'start') {
    $state = 'opening' if $line =~ /^#pragma once/;
    print "$line\n";
    next;
  }
  if ($line =~ m{^(\s*)//(.*)$}) {
    my ($indent, $text) = ($1, $2);
    if ($state eq 'opening') {
      print "/// \\file\n" if $n > 0 && $lines[$n - 1] =~ /^#pragma once/;
      print "///" . plain($text) . "\n";
      next;
    }
    if ($depth > 0 || $text =~ /^\s*-{3,}/) {
      print "$line\n";
    } else {
      print "$indent///" . plain($text) . "\n";
    }
    next;
  }
  $state = 'body' if $state eq 'opening';
  my $column = comment_column($line);
  my $code = $column < 0 ? $line : substr($line, 0, $column);
  my $text = $column < 0 ? undef : substr($line, $column + 2);
  # A forward declaration documents nothing: its note stays an ordinary comment.
  my $forward = $code =~ /^\s*(class|struct|enum)\b[^{}()]*;\s*$/;
  if (defined $text && $depth == 0 && !$forward && $code =~ /[;,]\s*$/) {
    print $code . "///<" . plain($text) . "\n";
  } else {
    print "$line\n";
  }
  # Comments inside a function body are notes on the code: they stay ordinary comments. Only
  # braces that open a body below a namespace, class or enum count (those lines end in `{`
  # after a name, not after `)` or `=`).
  my $opens = () = $code =~ /\{/g;
  my $closes = () = $code =~ /\}/g;
  if ($depth > 0) {
    $depth += $opens - $closes;
    $depth = 0 if $depth < 0;
  } elsif ($opens > $closes && $code =~ /(\)|\)\s*const|noexcept|override|=|\]|^\s*)\s*\{[^{}]*$/) {
    $depth = $opens - $closes;
  }
}
