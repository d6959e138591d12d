#!/usr/bin/perl
# Compares two captured screens cell for cell: glyph, foreground, background,
# bold and reverse video. Each file is what `tmux capture-pane -p -e` writes:
# rows of UTF-8 text with the SGR sequences that set the colours of the cells
# after them, on to the following rows. A row ends in blanks of the
# terminal's own colours where it is shorter than the width.
#
# A cell in reverse video is compared as the colours it shows: reversed, a
# foreground A on a background B looks the same as B on A without it. A
# blank shows its background alone: blanks are compared by it.
#
# A colour is compared by the DOS colour the forms name with it, whichever of
# their palettes (the colour codes, the fixed part of the 256-colour palette,
# the VGA values in direct colour) the terminal type led to; any other colour
# by its value, and the terminal's own colours as "default", never as black.
#
# Usage: screen_cells.pl WIDTH FIRST SECOND [LABEL-FIRST LABEL-SECOND]
# Exit code 0 where every cell is the same, 1 with the differing cells on
# stdout (the first 40 and their count) where not, 2 on a usage error.
use strict;
use warnings;

binmode STDOUT, ':encoding(UTF-8)';

my ($width, $first, $second, $label_first, $label_second) = @ARGV;
die "usage: $0 WIDTH FIRST SECOND [LABEL-FIRST LABEL-SECOND]\n" unless defined $second;
$label_first  //= $first;
$label_second //= $second;

# DOS colours 0-15 as the ANSI colour codes' colour numbers name them (DOS 1
# is blue, ANSI 4), as indexes of the fixed palette and as VGA values.
my @ansi_of_dos = (0, 4, 2, 6, 1, 5, 3, 7);
my @fixed = (16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231);
my @vga = qw(000000 0000aa 00aa00 00aaaa aa0000 aa00aa aa5500 aaaaaa
             555555 5555ff 55ff55 55ffff ff5555 ff55ff ffff55 ffffff);
my (%dos_of_index, %dos_of_rgb);
for my $dos (0 .. 15) {
    my $ansi = $ansi_of_dos[$dos & 7] + ($dos >= 8 ? 8 : 0);
    $dos_of_index{$ansi}        = $dos;
    $dos_of_index{$fixed[$dos]} = $dos;
    $dos_of_rgb{$vga[$dos]}     = $dos;
}
my @dos_names = qw(black blue green cyan red magenta brown grey
                   darkgrey lightblue lightgreen lightcyan lightred lightmagenta yellow white);

sub indexed { my $n = shift; exists $dos_of_index{$n} ? $dos_names[$dos_of_index{$n}] : "idx$n" }

sub rgb {
    my $hex = sprintf '%02x%02x%02x', @_;
    exists $dos_of_rgb{$hex} ? $dos_names[$dos_of_rgb{$hex}] : "#$hex";
}

# The SGR parameters applied to the pen (fore, back, bold, reverse).
sub apply_sgr {
    my ($pen, $text) = @_;
    my @p = $text eq '' ? (0) : map { $_ eq '' ? 0 : $_ } split /[;:]/, $text, -1;
    while (@p) {
        my $c = shift @p;
        if    ($c == 0)  { %$pen = (fore => 'default', back => 'default', bold => 0, reverse => 0) }
        elsif ($c == 1)  { $pen->{bold} = 1 }
        elsif ($c == 22) { $pen->{bold} = 0 }
        elsif ($c == 7)  { $pen->{reverse} = 1 }
        elsif ($c == 27) { $pen->{reverse} = 0 }
        elsif ($c >= 30 && $c <= 37)   { $pen->{fore} = indexed($c - 30) }
        elsif ($c >= 90 && $c <= 97)   { $pen->{fore} = indexed($c - 90 + 8) }
        elsif ($c >= 40 && $c <= 47)   { $pen->{back} = indexed($c - 40) }
        elsif ($c >= 100 && $c <= 107) { $pen->{back} = indexed($c - 100 + 8) }
        elsif ($c == 39) { $pen->{fore} = 'default' }
        elsif ($c == 49) { $pen->{back} = 'default' }
        elsif ($c == 38 || $c == 48) {
            my $which = $c == 38 ? 'fore' : 'back';
            my $kind  = shift(@p) // 0;
            if ($kind == 5) { $pen->{$which} = indexed(shift(@p) // 0) }
            elsif ($kind == 2) { $pen->{$which} = rgb(map { shift(@p) // 0 } 1 .. 3) }
        }
        # Other attributes (italic, underline, blink) are no part of a form.
    }
}

sub describe {
    my $cell = shift;
    return "' ' /$cell->{back}" if $cell->{glyph} eq ' ';
    my $glyph = $cell->{glyph};
    my $attrs = ($cell->{bold} ? ' bold' : '') . ($cell->{reverse} ? ' reverse' : '');
    return "$glyph $cell->{fore}/$cell->{back}$attrs";
}

# The cell as it shows: reverse video swaps its colours.
sub shown {
    my $cell = shift;
    if ($cell->{reverse}) {
        @$cell{qw(fore back)} = @$cell{qw(back fore)};
        $cell->{reverse} = 0;
    }
    return $cell;
}

# The cells of a capture, row by row, each row WIDTH cells.
sub cells_of {
    my $file = shift;
    open my $in, '<:encoding(UTF-8)', $file or die "$0: cannot read $file: $!\n";
    my @rows;
    # The colours go on from one row to the next, as the capture sets them.
    my %pen = (fore => 'default', back => 'default', bold => 0, reverse => 0);
    while (my $line = <$in>) {
        chomp $line;
        my @row;
        while (length $line) {
            if ($line =~ s/^\e\[([0-9;:]*)m//) {
                apply_sgr(\%pen, $1);
            } elsif ($line =~ s/^\e[^a-zA-Z]*[a-zA-Z]//) {
                # Any other sequence is no cell.
            } else {
                my $glyph = substr $line, 0, 1, '';
                push @row, shown({ %pen, glyph => $glyph });
            }
        }
        push @row, { fore => 'default', back => 'default', bold => 0, reverse => 0, glyph => ' ' }
            while @row < $width;
        push @rows, \@row;
    }
    return \@rows;
}

my $a = cells_of($first);
my $b = cells_of($second);
my $rows = @$a > @$b ? scalar @$a : scalar @$b;
my $blank_row = [map { { fore => 'default', back => 'default', bold => 0, reverse => 0, glyph => ' ' } } 1 .. $width];
my @differences;
for my $y (0 .. $rows - 1) {
    my $ra = $a->[$y] // $blank_row;
    my $rb = $b->[$y] // $blank_row;
    my $columns = @$ra > @$rb ? scalar @$ra : scalar @$rb;
    for my $x (0 .. $columns - 1) {
        my $ca = describe($ra->[$x] // $blank_row->[0]);
        my $cb = describe($rb->[$x] // $blank_row->[0]);
        push @differences, sprintf('row %2d column %2d: %s | %s', $y, $x, $ca, $cb) if $ca ne $cb;
    }
}
exit 0 unless @differences;
printf "%d cells differ (%s | %s):\n", scalar @differences, $label_first, $label_second;
print "$_\n" for @differences[0 .. ($#differences < 39 ? $#differences : 39)];
exit 1;
